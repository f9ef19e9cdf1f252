/*
 * Keeps one holder per group id in a hash, with a count of its watchers, and owns it through a raw
 * pointer.
 */
#include "features/film_info/FilmInfoHolders.h"

FilmInfoHolders::FilmInfoHolders(Make make, QObject *parent)
    : QObject(parent)
    , m_make(std::move(make))
{
}

FilmInfoHolders::~FilmInfoHolders()
{
    for (const Entry &entry : std::as_const(m_entries))
        delete entry.holder;
}

FilmInfoNotifier *FilmInfoHolders::watch(const QString &groupId)
{
    Entry &entry = m_entries[groupId];
    // operator[] adds an empty entry for a new id, so a null holder means it has yet to be made.
    if (!entry.holder)
        entry.holder = m_make(groupId).release();
    ++entry.watchers;
    return entry.holder;
}

void FilmInfoHolders::unwatch(const QString &groupId)
{
    const auto it = m_entries.find(groupId);
    // An unknown id is ignored; for a known one the count drops here.
    if (it == m_entries.end() || --it->watchers > 0)
        return;
    // The screen that let go may still be reading it during this event.
    it->holder->deleteLater();
    m_entries.erase(it);
}

FilmInfoNotifier *FilmInfoHolders::find(const QString &groupId) const
{
    // An unknown id reads as a default entry, null here, and is not inserted.
    return m_entries.value(groupId).holder;
}

int FilmInfoHolders::watchers(const QString &groupId) const
{
    return m_entries.value(groupId).watchers;
}
