/*
 * Turns JSON values into texts, one by one or for a whole list.
 */
#include "core/library/StoredListTexts.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace StoredListTexts {

QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // QJsonDocument takes only an array or object at the top, so the value is wrapped and the
    // brackets cut off: 5 becomes [5], then 5.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

QStringList elementTexts(const QJsonValue &list)
{
    if (list.isUndefined())
        return {};
    if (!list.isArray())
        return {textOf(list)};
    const QJsonArray array = list.toArray();
    QStringList texts;
    texts.reserve(array.size());
    for (const QJsonValue &e : array)
        texts.append(textOf(e));
    return texts;
}

} // namespace StoredListTexts
