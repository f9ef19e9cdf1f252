#pragma once

#include <QString>
#include <optional>

// File names of offline copies. A copy is named after its record's id and keeps the extension of
// the record's name. Records arrive from the cloud and from backups, so neither part is trusted:
// an id must be one plain file-name component and an extension a short run of letters and digits,
// which keeps every copy inside the download folder.
namespace OfflineCopyNames {

// Why an id cannot name a copy ("empty", "contains '/'", ...); none when it can. Allowed: 1 to 128
// letters, digits, '-', '_' and '.', not beginning or ending with '.', not beginning with "meta_"
// (the ids' keys in the preferences store would meet), and no name of a device on Windows (CON,
// PRN, AUX, NUL, COM0-9, LPT0-9, in any case, alone or before a dot). So a copy's name is one that
// every system accepts.
std::optional<QString> idProblem(const QString &id);

// Whether the id's keys are its own: false for an id that begins with "meta_", whose path key
// ("offline_" + id, as earlier versions kept copies in the preferences store and the move into
// the library's store reads them) would be another id's record key.
bool hasKeysOfItsOwn(const QString &id);

// The extension of a name with its dot, when it has 1 to 8 letters or digits (".mkv", ".MP4");
// otherwise ".mp4".
QString extensionOf(const QString &name);

// id + extensionOf(name). The id must have no problem.
QString fileName(const QString &id, const QString &name);

// Whether a file name (no folder) is one that fileName() makes for this id: the id, a dot, and an
// extension of 1 to 8 letters or digits. Only such files are ever deleted as copies.
bool isCopyName(const QString &fileName, const QString &id);

} // namespace OfflineCopyNames
