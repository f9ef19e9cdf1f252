#pragma once

#include "core/models/MediaFile.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <functional>

class FileDownloadService;

// The offline-copy commands of the command line, carried out by whoever holds the library: the
// running window (through its instance socket) or, when none runs, the command itself.
//
//   "download-file ID"      → "downloaded ID PATH" | "failed ID REASON"; progress "ID FRACTION"
//   "downloads-list"        → "copies JSON" (an array of {"id", "path", "size"})
//   "downloads-delete ID"   → "deleted ID" | "failed ID REASON"
//
// Answers are one line each: spaces inside the JSON are written as \u0020 so that the line survives
// the socket's whitespace folding.
namespace OfflineCopyCommands {

using Films = std::function<QList<MediaFile>()>;
using Progress = std::function<void(const QString &report)>;

QCoro::Task<QString> handle(FileDownloadService *service, Films films, QString command, Progress progress);

// Whether a command line belongs to this family.
bool isOfflineCopyCommand(const QString &command);

QString encodeCopies(const QJsonArray &copies);
QJsonArray decodeCopies(const QString &answerTail);

} // namespace OfflineCopyCommands
