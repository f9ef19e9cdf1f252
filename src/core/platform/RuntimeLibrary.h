#pragma once

#include <QLibrary>
#include <QList>
#include <QString>

// A shared library the program does not link but opens when it first needs it (the media engine,
// the download transport), so that it costs a start nothing and its absence only fails the feature.
namespace RuntimeLibrary {

struct Candidate {
    QString name;
    int version = -1; // the major version of the file name; -1 for none
};

// Opens the first candidate that loads; it then stays loaded for the life of the process. Null, with
// *error naming `what` and why each candidate failed, when none does.
QLibrary *openFirst(const QList<Candidate> &candidates, const QString &what, QString *error);

// Resolves `name` into `target`; the first name that is missing goes to *missing.
template <typename Fn>
void resolve(QLibrary &library, const char *name, Fn &target, QString *missing)
{
    target = reinterpret_cast<Fn>(library.resolve(name));
    if (!target && missing->isEmpty())
        *missing = QString::fromLatin1(name);
}

} // namespace RuntimeLibrary
