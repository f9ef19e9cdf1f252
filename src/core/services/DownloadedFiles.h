#pragma once

#include "core/models/MediaFile.h"
#include "core/utils/AsyncValue.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class FileDownloadService;

// The records of every offline copy, named with the library's films where their own record is
// missing: computed on first request and kept until a copy is added or deleted or the library
// changes, when `changed` tells watchers to ask again. Views that show the list hold it; once the
// last one lets go the kept list is dropped, so the next view lists the disk afresh (and notices
// copies deleted behind the program's back).
class DownloadedFiles : public QObject {
    Q_OBJECT
public:
    using Films = std::function<QList<MediaFile>()>;

    DownloadedFiles(FileDownloadService *service, Films films, QObject *parent = nullptr);

    QCoro::Task<QList<MediaFile>> get() { return m_value.get(); }
    const std::optional<QList<MediaFile>> &peek() const { return m_value.peek(); }
    // Drops the kept list; the next get() computes it again.
    void invalidate();
    void hold() { ++m_holders; }
    void release();

Q_SIGNALS:
    void changed();

private:
    QPointer<FileDownloadService> m_service;
    Films m_films;
    AsyncValue<QList<MediaFile>> m_value;
    int m_holders = 0;
};
