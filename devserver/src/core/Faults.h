#pragma once

#include "http/HttpMessage.h"

#include <QJsonObject>
#include <QList>
#include <optional>

// Faults on demand for tests: requests whose path begins with a prefix (and, optionally, have a
// given method) are answered slowly, with a chosen status, not at all (the connection is reset),
// or streamed slowly or cut off mid-body.
struct Fault {
    int id = 0;
    QString pathPrefix;
    QByteArray method;           // empty: any method
    int delayMs = 0;
    int status = 0;              // 0: the route answers as usual
    QJsonObject body;            // the body of a failing answer (a default error object when empty)
    bool drop = false;
    qint64 bytesPerSecond = 0;   // for streamed files
    qint64 dropAfterBytes = -1;  // for streamed files
    int remaining = -1;          // how many more requests it applies to; -1 for all

    static std::optional<Fault> fromJson(const QJsonObject &object, QString *error);
    QJsonObject toJson() const;
};

class FaultTable {
public:
    int add(Fault fault);
    void clear() { m_faults.clear(); }
    bool remove(int id);
    QList<Fault> all() const { return m_faults; }
    // The first fault that applies to the request, counted as used.
    std::optional<Fault> take(const HttpRequest &request);

private:
    QList<Fault> m_faults;
    int m_nextId = 1;
};
