#pragma once

#include "core/models/ReadingProgress.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

class LibraryThread;

// Where playing a file stopped and how far it was read, kept per file name in the library's store.
// Reads answer on the asking thread; a save is one row each (one transaction) and never waited for.
namespace FileMarks {

QCoro::Task<std::optional<double>> position(LibraryThread *library, QString fileName);
// The readable progress of each of these files that has one, by file name.
QCoro::Task<QHash<QString, ReadingProgress>> progressOf(LibraryThread *library, QStringList fileNames);
void save(LibraryThread *library, const QString &fileName, double seconds, const std::optional<ReadingProgress> &progress);

} // namespace FileMarks
