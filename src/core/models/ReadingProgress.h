#pragma once

#include "core/models/ReadResult.h"

#include <QJsonObject>
#include <QString>
#include <optional>

class JsonWriter;

// Saved playback progress of one file. For video: current and total in whole seconds, the label
// "position / length" in clock form, time based, no author.
struct ReadingProgress {
    qint64 current = 0;
    qint64 total = 0;
    std::optional<QString> author;
    QString label;
    bool isTimeBased = false;

    bool operator==(const ReadingProgress &) const = default;

    void writeJson(JsonWriter &writer) const;
    QString toJsonString() const;
    QJsonObject toJson() const;
    static ReadResult<ReadingProgress> fromJson(const QJsonValue &json);
    static ReadResult<ReadingProgress> fromJsonString(const QString &text);
};
