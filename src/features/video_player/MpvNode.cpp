/*
 * Translates between mpv's node trees and Qt values in both directions. mpvNodeToVariant copies a
 * tree it is given, calling itself for nested arrays and maps, so the result doesn't depend on the
 * node's memory. MpvCommandNode goes the other way: it keeps the bytes of a command and rebuild
 * points a node tree at them.
 */
#include "features/video_player/MpvNode.h"

#include <QVariantList>
#include <QVariantMap>

QVariant mpvNodeToVariant(const mpv_node *node)
{
    switch (node->format) {
    case MPV_FORMAT_STRING:
    case MPV_FORMAT_OSD_STRING:
        return QString::fromUtf8(node->u.string);
    case MPV_FORMAT_FLAG:
        return bool(node->u.flag);
    case MPV_FORMAT_INT64:
        return qint64(node->u.int64);
    case MPV_FORMAT_DOUBLE:
        return node->u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList list;
        for (int i = 0; i < node->u.list->num; ++i)
            list.append(mpvNodeToVariant(&node->u.list->values[i]));
        return list;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap map;
        // QVariantMap sorts by key and holds one value per key, so the engine's order is lost and
        // a repeated key keeps its last value.
        for (int i = 0; i < node->u.list->num; ++i)
            map.insert(QString::fromUtf8(node->u.list->keys[i]), mpvNodeToVariant(&node->u.list->values[i]));
        return map;
    }
    // Formats without a case, such as none or a byte array, give an invalid QVariant.
    default:
        return {};
    }
}

MpvCommandNode::MpvCommandNode(const QList<QByteArray> &arguments)
    : m_arguments(arguments)
{
    rebuild();
}

void MpvCommandNode::appendStringMap(const QList<QPair<QByteArray, QByteArray>> &entries)
{
    m_map = entries;
    m_hasMap = true;
    rebuild();
}

void MpvCommandNode::rebuild()
{
    // The byte arrays are owned by this object and not changed after this point, so the pointers
    // into them stay valid for the life of the node.
    m_values.assign(size_t(m_arguments.size()) + (m_hasMap ? 1 : 0), mpv_node{});
    for (qsizetype i = 0; i < m_arguments.size(); ++i) {
        m_values[size_t(i)].format = MPV_FORMAT_STRING;
        // data() on a non-const byte array first detaches it from shared copies, so the pointer
        // leads into this object's own buffer.
        m_values[size_t(i)].u.string = m_arguments[i].data();
    }
    if (m_hasMap) {
        // Both vectors get their full size before any address is taken; growing them later would
        // move the elements and leave m_mapList pointing at freed memory.
        m_mapValues.assign(size_t(m_map.size()), mpv_node{});
        m_mapKeys.assign(size_t(m_map.size()), nullptr);
        for (qsizetype i = 0; i < m_map.size(); ++i) {
            m_mapKeys[size_t(i)] = m_map[i].first.data();
            m_mapValues[size_t(i)].format = MPV_FORMAT_STRING;
            m_mapValues[size_t(i)].u.string = m_map[i].second.data();
        }
        m_mapList.num = int(m_map.size());
        m_mapList.values = m_mapValues.data();
        m_mapList.keys = m_mapKeys.data();
        // The extra slot reserved above. Two arguments and a map give three values, with the map
        // at index 2; an empty map still takes its slot.
        mpv_node &last = m_values.back();
        last.format = MPV_FORMAT_NODE_MAP;
        last.u.list = &m_mapList;
    }
    m_list.num = int(m_values.size());
    m_list.values = m_values.data();
    m_list.keys = nullptr;
    m_root.format = MPV_FORMAT_NODE_ARRAY;
    // The root points at a member of this same object, so node() is good only while this object
    // exists, and a copy would still point here.
    m_root.u.list = &m_list;
}
