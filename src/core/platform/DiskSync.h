#pragma once

#include <QString>

class QFileDevice;

// Makes what was written durable, one side per platform: a crash or a power cut right after a rename
// must not leave an empty or short file under the final name, nor lose the rename itself.
namespace DiskSync {

// Syncs an open file's data to the disk. False when the system refuses.
bool file(QFileDevice &file);

// Syncs a folder's entries (after a rename or a new file in it) to the disk.
void folder(const QString &path);

} // namespace DiskSync
