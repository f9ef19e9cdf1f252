/*
 * Turns an index server's answer into a page of items and finds the token that asks for the next
 * one. The shapes are tried in turn, a later one only while no items have been found, and a
 * missing or mistyped part is passed over without an error.
 */
#include "core/net/IndexListing.h"

#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

std::optional<QString> IndexPage::skipTokenOf(const QString &nextLink)
{
    const QUrl url(nextLink);
    if (!url.isValid())
        return std::nullopt;
    // Keys are compared decoded: "%24skiptoken" is the same key.
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        // The first match decides: with $skiptoken=&$skiptoken=b the result is none, not b.
        if (key != QLatin1String("$skiptoken"))
            continue;
        // An empty token would ask for the first page again and never end the paging.
        if (value.isEmpty())
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

IndexPage IndexPage::fromBody(const QJsonValue &body)
{
    IndexPage page;
    if (body.isObject()) {
        const QJsonObject object = body.toObject();
        const QJsonValue folder = object.value(QLatin1String("folder"));
        if (folder.isObject()) {
            const QJsonObject folderObject = folder.toObject();
            const QJsonValue value = folderObject.value(QLatin1String("value"));
            if (value.isArray())
                page.items = value.toArray();
            const QJsonValue next = folderObject.value(QLatin1String("@odata.nextLink"));
            if (next.isString())
                page.nextSkipToken = skipTokenOf(next.toString());
        }
        const QJsonValue files = object.value(QLatin1String("files"));
        // A folder with items wins over files. A token read from the folder is kept even when the
        // items come from here.
        if (page.items.isEmpty() && files.isArray())
            page.items = files.toArray();
    }
    if (page.items.isEmpty() && body.isArray())
        page.items = body.toArray();
    return page;
}
