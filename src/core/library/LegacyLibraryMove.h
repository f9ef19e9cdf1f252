#pragma once

#include <QJsonObject>

class LibraryDatabase;
class PreferencesStore;

// The one-time move of a library that earlier versions kept in the preferences store (films,
// groups, recent inputs, the last opened file, per-file positions and progress, the records of
// offline copies) into the library's own store. The move is one transaction that also leaves a
// mark in the store; the keys leave the preferences only after it committed. A start killed in
// between finds the mark and only removes the keys, so it ends with either the old layout or the
// new one, never a mix. The records of offline copies have a mark of their own: versions that
// already kept the library in its store left them in the preferences.
namespace LegacyLibraryMove {

// Whether a preferences key is one the move takes: the library's, and the records of offline copies.
bool isMovedKey(const QString &key);

// The library's keys of a preferences store as they stand (cheap: the values are shared).
struct Snapshot {
    QJsonObject values;
    bool isEmpty() const { return values.isEmpty(); }
};
Snapshot take(const PreferencesStore &prefs);

// Moves the snapshot into the store unless a move was committed before; answers whether it did.
// Runs on the store's thread. Every stored text is kept as it came, the unreadable ones too.
bool moveInto(LibraryDatabase &db, const Snapshot &snapshot);

// Removes the snapshot's keys from the preferences (once the store has committed them).
void forget(PreferencesStore &prefs, const Snapshot &snapshot);

// All three at once, for a process without a window.
void run(PreferencesStore &prefs, LibraryDatabase &db);

} // namespace LegacyLibraryMove
