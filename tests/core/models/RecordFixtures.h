/*
 * Supplies the fixed time, the small film record and the JSON conversions that the record tests
 * build on; expected texts there spell out these values, so changing one breaks them.
 */
#pragma once

#include "core/models/MediaFile.h"
#include "core/models/MediaGroup.h"

#include <QJsonDocument>
#include <QJsonObject>

// Records and JSON helpers shared by the record tests.
namespace RecordFixtures {

inline QDateTime sampleTime()
{
    return QDateTime(QDate(2024, 5, 1), QTime(20, 15, 3, 250)); // local time
}

// The id follows the given path, but the name stays Film.mkv whatever the path.
inline MediaFile minimalFile(const QString &path = QStringLiteral("/home/u/Documents/Ciravo/Film.mkv"))
{
    MediaFile f;
    f.id = MediaGroup::idFromPath(path);
    f.name = QStringLiteral("Film.mkv");
    f.path = path;
    f.size = 1234;
    f.format = FileFormat::mkv;
    f.addedAt = sampleTime();
    return f;
}

// Text that is not a JSON object gives an empty object, not an error.
inline QJsonObject parseObject(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

inline QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace RecordFixtures
