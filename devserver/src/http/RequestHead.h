#pragma once

#include "http/HttpMessage.h"

#include <QByteArray>
#include <QString>

// The head of one request as the server reads it (everything before the blank line): the request
// line, the headers, the target split into path, segments and query, and the body's length.
struct RequestHead {
    HttpRequest request; // all but the body and the peer
    qint64 bodyLength = 0;
    bool keepAlive = true;
    int refusal = 0; // the status to refuse the request with; 0 when it can be answered
    QString reason;  // why, with a refusal

    static RequestHead parse(const QByteArray &head, qint64 maxBodyBytes);
};
