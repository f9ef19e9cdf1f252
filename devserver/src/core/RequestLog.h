#pragma once

#include "http/HttpMessage.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

// The last requests the devserver received, for tests that check what the program sent
// (headers, query, body). Secrets are replaced by "<redacted>" before anything is kept.
class RequestLog {
public:
    void record(const HttpRequest &request);
    // Entries whose path begins with the prefix, oldest first.
    QJsonArray entries(const QString &pathPrefix) const;
    void clear() { m_entries.clear(); }

    static QJsonValue redact(const QJsonValue &value);

private:
    QList<QJsonObject> m_entries;
};
