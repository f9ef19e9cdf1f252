// Feeds arbitrary JSON, handed over as the engine hands over its "track-list" property (a tree of
// engine nodes), to the track-list reader and the names the track sheets show: one track per list
// element, each with a numeric id and a label to show.
#include "FuzzCheck.h"
#include "features/video_player/MediaTrack.h"
#include "features/video_player/MpvNode.h"
#include "features/video_player/TrackLabels.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

namespace {

// Engine nodes built from JSON; every node, list and string lives as long as the builder.
class NodeTree {
public:
    // Works depth first: a list is allocated at its full size, then each slot is filled by a
    // recursive call. The returned node is a copy, but its pointers lead into the builder.
    mpv_node build(const QJsonValue &value)
    {
        mpv_node node{};
        switch (value.type()) {
        case QJsonValue::Bool:
            node.format = MPV_FORMAT_FLAG;
            node.u.flag = value.toBool() ? 1 : 0;
            break;
        case QJsonValue::Double: {
            const double d = value.toDouble();
            // JSON has one number type, the engine two: 3.0 goes over as the integer 3, 2.5 as a
            // double. The bound lies below 2^63 (about 9.22e18), from which on the cast to int64_t
            // would be undefined, so 1e19 stays a double.
            if (d == std::trunc(d) && std::fabs(d) < 9.0e18) {
                node.format = MPV_FORMAT_INT64;
                node.u.int64 = int64_t(d);
            } else {
                node.format = MPV_FORMAT_DOUBLE;
                node.u.double_ = d;
            }
            break;
        }
        case QJsonValue::String:
            node.format = MPV_FORMAT_STRING;
            node.u.string = text(value.toString());
            break;
        case QJsonValue::Array: {
            const QJsonArray array = value.toArray();
            mpv_node_list *list = newList(array.size(), false);
            for (qsizetype i = 0; i < array.size(); ++i)
                list->values[i] = build(array.at(i));
            node.format = MPV_FORMAT_NODE_ARRAY;
            node.u.list = list;
            break;
        }
        case QJsonValue::Object: {
            const QJsonObject object = value.toObject();
            mpv_node_list *list = newList(object.size(), true);
            qsizetype i = 0;
            // One index serves both arrays, so that key i belongs to value i, as a node map
            // requires.
            for (auto it = object.begin(); it != object.end(); ++it, ++i) {
                list->keys[i] = text(it.key());
                list->values[i] = build(it.value());
            }
            node.format = MPV_FORMAT_NODE_MAP;
            node.u.list = list;
            break;
        }
        default:
            node.format = MPV_FORMAT_NONE;
        }
        return node;
    }

private:
    char *text(const QString &s)
    {
        // Stored before its address is taken, as the pointer into a temporary would dangle. The
        // bytes of a QByteArray end in a zero, as a C string must.
        m_texts.push_back(s.toUtf8());
        return m_texts.back().data();
    }
    mpv_node_list *newList(qsizetype size, bool withKeys)
    {
        // Sized once and never resized, so the pointer put in the list stays valid. A list without
        // keys gets an empty vector and a null keys pointer.
        m_values.emplace_back(size_t(size));
        m_keys.emplace_back(withKeys ? size_t(size) : 0);
        m_lists.push_back(mpv_node_list{int(size), m_values.back().data(), withKeys ? m_keys.back().data() : nullptr});
        return &m_lists.back();
    }

    std::deque<QByteArray> m_texts;
    std::deque<std::vector<mpv_node>> m_values;
    std::deque<std::vector<char *>> m_keys;
    // A deque leaves its elements in place when it grows at the end. build() holds a pointer from
    // newList() while its recursive calls add further lists; a vector could move them and leave
    // that pointer dangling.
    std::deque<mpv_node_list> m_lists;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    // Bytes that do not parse give a null document and end here.
    if (json.isNull())
        return 0;
    NodeTree tree;
    const mpv_node root = tree.build(json.isArray() ? QJsonValue(json.array()) : QJsonValue(json.object()));
    const MediaTrackList tracks = MediaTrack::listFromEngine(mpvNodeToVariant(&root));
    // An object at the root is no list and must give no tracks, whatever it contains; in a list,
    // even an element that is no object counts as a track.
    fuzzCheck(tracks.size() == (json.isArray() ? json.array().size() : 0), "one track per element of a list");
    for (const MediaTrack &track : tracks) {
        bool numeric = false;
        track.id.toLongLong(&numeric);
        fuzzCheck(numeric, "a track's id is a number");
        fuzzCheck(!track.isPseudo(), "the engine's tracks are never the pseudo-tracks");
        fuzzCheck(!TrackLabels::trackLabel(track.title, track.language, track.id).trimmed().isEmpty(),
                  "every track has a label to show");
        (void)TrackLabels::subFormatLabel(track);
    }
    return 0;
}
