#pragma once

#include <QString>

// File systems mounted for one test process alone, to stand for a full disk or a read-only folder.
// Linux only, and only with the right to make a mount namespace (root); elsewhere enter() is false
// and the tests that need it are skipped.
namespace PrivateMounts {

// Gives this process mounts of its own. Call before the first thread starts: a mount namespace
// belongs to a thread.
bool enter();

// Mounts an empty memory file system of `options` ("size=1m", ...) on `folder`.
bool mountScratch(const QString &folder, bool readOnly, const QByteArray &options);

void unmount(const QString &folder);

} // namespace PrivateMounts
