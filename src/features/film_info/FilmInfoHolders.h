#pragma once

#include "features/film_info/FilmInfoNotifier.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <memory>

// The film-info state holders by group id: a holder is made when a screen first watches its group
// and dropped when the last screen watching it goes away, so reopening a group loads it afresh.
class FilmInfoHolders : public QObject {
    Q_OBJECT
public:
    using Make = std::function<std::unique_ptr<FilmInfoNotifier>(const QString &groupId)>;

    explicit FilmInfoHolders(Make make, QObject *parent = nullptr);
    ~FilmInfoHolders() override;

    // The group's holder, made when nobody watches it yet; every watch needs one unwatch.
    FilmInfoNotifier *watch(const QString &groupId);
    void unwatch(const QString &groupId);
    // The holder of a watched group, else none.
    FilmInfoNotifier *find(const QString &groupId) const;
    int watchers(const QString &groupId) const;

private:
    struct Entry {
        FilmInfoNotifier *holder = nullptr;
        int watchers = 0;
    };
    Make m_make;
    QHash<QString, Entry> m_entries;
};
