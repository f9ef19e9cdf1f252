#include "core/platform/RuntimeLibrary.h"

#include <QStringList>

namespace RuntimeLibrary {

QLibrary *openFirst(const QList<Candidate> &candidates, const QString &what, QString *error)
{
    auto *library = new QLibrary;
    QStringList failures;
    for (const Candidate &candidate : candidates) {
        library->setFileNameAndVersion(candidate.name, candidate.version);
        if (library->load())
            return library;
        failures.append(library->errorString());
    }
    delete library;
    *error = QStringLiteral("%1 could not be loaded (%2)").arg(what, failures.join(QStringLiteral("; ")));
    return nullptr;
}

} // namespace RuntimeLibrary
