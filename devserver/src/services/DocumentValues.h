#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The document database's typed values: checking and normalising what a client sends, field
// paths of update masks, and the storage size of a document (the 1 MiB limit).
namespace DocumentValues {

// Checks every value of a "fields" object and brings it to the form the service answers with
// (integers as decimal text, timestamps in UTC with 0, 3, 6 or 9 fraction digits, empty arrays
// and maps without "values" or "fields"). False with a reason on the first bad value.
bool normaliseFields(const QJsonObject &fields, QJsonObject *out, QString *error);

// "a.b", "`x.y`.z": the segments of a field path; false when it is malformed.
bool parseFieldPath(const QString &path, QStringList *segments);
// The value at a field path of a fields object (a null QJsonValue when absent).
QJsonValue valueAt(const QJsonObject &fields, const QStringList &path);
void setValueAt(QJsonObject &fields, const QStringList &path, const QJsonValue &value);
void removeValueAt(QJsonObject &fields, const QStringList &path);

// Storage size in bytes of a document with this path (relative to the database's documents)
// and these fields.
qint64 documentSize(const QStringList &pathSegments, const QJsonObject &fields);

// The current time as the service writes it: UTC, six fraction digits, "Z".
QString nowTimestamp();

} // namespace DocumentValues
