#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

// The texts of values as the preferences file of earlier versions held them: a record was kept as
// the string of its JSON form, and anything else found there is kept as its own JSON text.
namespace StoredListTexts {

// A string as it is, any other value as its compact JSON.
QString textOf(const QJsonValue &value);

// Each element of a stored list as its text. A value that is no list is one element (kept, not
// lost); a missing value (undefined) has none.
QStringList elementTexts(const QJsonValue &list);

} // namespace StoredListTexts
