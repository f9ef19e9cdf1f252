#pragma once

#include <QByteArray>
#include <QVariant>
#include <mpv/client.h>
#include <vector>

// Converts what the engine hands back into Qt values: maps become QVariantMap, arrays QVariantList,
// strings QString, flags bool, integers qint64 and doubles double.
QVariant mpvNodeToVariant(const mpv_node *node);

// An array node of strings that stays valid while the builder lives, for commands sent with
// mpv_command_node_async. A trailing map argument (the per-file options of "loadfile") may be added.
class MpvCommandNode {
public:
    explicit MpvCommandNode(const QList<QByteArray> &arguments);
    void appendStringMap(const QList<QPair<QByteArray, QByteArray>> &entries);
    mpv_node *node() { return &m_root; }

private:
    void rebuild();

    QList<QByteArray> m_arguments;
    QList<QPair<QByteArray, QByteArray>> m_map;
    bool m_hasMap = false;
    std::vector<mpv_node> m_values;
    std::vector<mpv_node> m_mapValues;
    std::vector<char *> m_mapKeys;
    mpv_node_list m_list{};
    mpv_node_list m_mapList{};
    mpv_node m_root{};
};
