#pragma once

#include "core/models/ReadResult.h"
#include "core/utils/LocalDateTime.h"

#include <QJsonObject>
#include <QString>
#include <optional>

class JsonWriter;

// An input the user submitted: a catalogue code or an address.
struct RecentEntry {
    QString input; // exactly what was submitted
    std::optional<QString> title;
    bool isUrl = false;
    StoredDateTime addedAt;

    void writeJson(JsonWriter &writer) const;
    QString toJsonString() const;
    QJsonObject toJson() const;
    static ReadResult<RecentEntry> fromJson(const QJsonValue &json);
    static ReadResult<RecentEntry> fromJsonString(const QString &text);
};
