/*
 * Loads a shared library at run time by trying candidate names folder by folder until one opens.
 */
#include "core/platform/RuntimeLibrary.h"

#include <QCoreApplication>
#include <QDir>

namespace RuntimeLibrary {

QStringList searchFolders()
{
    QStringList folders;
    // applicationDirPath() needs the application object; before it exists, the list lacks the
    // program's folder.
    if (QCoreApplication::instance())
        folders.append(QCoreApplication::applicationDirPath());
#ifndef Q_OS_WIN
    folders.append(QString());
#endif
    return folders;
}

QLibrary *openFirst(const QList<Candidate> &candidates, const QString &what, QString *error,
                    const QStringList &folders)
{
    auto *library = new QLibrary;
    QStringList failures;
    for (const QString &folder : folders) {
        // All candidates are tried in one folder before the next, so folder order outranks
        // candidate order.
        for (const Candidate &candidate : candidates) {
            const QString name = folder.isEmpty() ? candidate.name : QDir(folder).filePath(candidate.name);
            library->setFileNameAndVersion(name, candidate.version);
            if (library->load())
                return library;
            // The text is taken now because the next try reuses the same QLibrary.
            failures.append(library->errorString());
        }
    }
    delete library;
    *error = QStringLiteral("%1 could not be loaded (%2)").arg(what, failures.join(QStringLiteral("; ")));
    return nullptr;
}

} // namespace RuntimeLibrary
