#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <optional>

// Server key -> base address of the back end's index server that holds a post's folder.
using ServerList = QMap<QString, QString>;

// One page of an index-server folder listing: its items (JSON objects with `name`, `file` or
// `folder`, `size`) and the token of the next page, none on the last page.
struct IndexPage {
    QJsonArray items;
    std::optional<QString> nextSkipToken;

    // Reads the three shapes an index server answers with: an object whose `folder` holds `value`
    // and `@odata.nextLink`, an object with a `files` list, or a bare list of items. Any other body
    // gives an empty page.
    static IndexPage fromBody(const QJsonValue &body);
    // The `$skiptoken` query value of a next-page address; none when absent, empty or unparseable.
    static std::optional<QString> skipTokenOf(const QString &nextLink);
};
