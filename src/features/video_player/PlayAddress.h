#pragma once

#include <QMap>
#include <QString>

// An address the media engine can open, with the HTTP headers every request for it carries.
struct PlayAddress {
    QString url;
    QMap<QString, QString> headers;
};
