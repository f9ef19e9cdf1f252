#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// Small folder trees for servers that serve a folder (WebDAV): a file of `bytes` bytes at `path`,
// its folders made as needed. Answers whether the file was written.
inline bool writeTreeFile(const QString &path, qint64 bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(bytes, 'v')) == bytes;
}
