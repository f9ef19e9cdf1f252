#pragma once

#include <QLibrary>
#include <QList>
#include <QString>
#include <QStringList>
#include <mutex>

// A shared library the program does not link but opens when it first needs it (the media engine,
// the download transport), so that it costs a start nothing and its absence only fails the feature.
namespace RuntimeLibrary {

struct Candidate {
    QString name;
    int version = -1; // the major version of the file name; -1 for none
};

// Where libraries are looked for, in order: the program's own folder, by full path; then, off Windows,
// the system's loader by bare name (an empty entry), which looks where the system keeps libraries.
// On Windows a bare name would also search the working folder and PATH, where anyone may plant a
// library of the same name: there only the program's folder is tried.
QStringList searchFolders();

// Opens the first candidate that loads from the first of `folders` that has it; it then stays loaded
// for the life of the process. Null, with *error naming `what` and why each try failed, when none does.
QLibrary *openFirst(const QList<Candidate> &candidates, const QString &what, QString *error,
                    const QStringList &folders = searchFolders());

// Resolves `name` into `target`; the first name that is missing goes to *missing.
template <typename Fn>
void resolve(QLibrary &library, const char *name, Fn &target, QString *missing)
{
    target = reinterpret_cast<Fn>(library.resolve(name));
    if (!target && missing->isEmpty())
        *missing = QString::fromLatin1(name);
}

// What loading a library's function table came to: the table, or why it is not there.
template <typename Api>
struct Loaded {
    Api api{};
    QString error;
    bool ok = false;
};

// The table `load` makes, made once for the process by whichever thread asks first. Null, with
// *error saying why, when loading failed.
template <typename Api>
const Api *loadOnce(Loaded<Api> (*load)(), QString *error)
{
    static std::once_flag once;
    static Loaded<Api> loaded;
    std::call_once(once, [load] { loaded = load(); });
    if (!loaded.ok) {
        if (error)
            *error = loaded.error;
        return nullptr;
    }
    return &loaded.api;
}

// The failure text for a library that lacks the function `missing`.
inline QString lacksFunction(const QLibrary &library, const QString &missing)
{
    return QStringLiteral("%1 lacks the function %2").arg(library.fileName(), missing);
}

} // namespace RuntimeLibrary
