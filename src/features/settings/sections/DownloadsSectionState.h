#pragma once

#include "core/models/MediaFile.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <functional>

class DownloadedFiles;
class FileDownloadService;

// The downloads section of the settings: every offline copy with the total of their sizes, each
// row playable and deletable. Follows the list of copies, which recomputes after a download, a
// deletion or a library change.
class DownloadsSectionState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(qint64 totalSize READ totalSize NOTIFY changed)
    Q_PROPERTY(QString totalSizeText READ totalSizeText NOTIFY changed)

public:
    // Hands a record to the player before its route opens.
    using PlayHandOver = std::function<void(const MediaFile &file)>;

    DownloadsSectionState(DownloadedFiles *files, FileDownloadService *service, PlayHandOver handOver,
                          QObject *parent = nullptr);
    ~DownloadsSectionState() override;

    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    // One map per copy: id, title, formatLabel ("MKV", "HLS", ...), sizeText, details ("MKV · 1.2 GB"),
    // thumbnail (a local image's address, or "" for the film icon).
    QVariantList rows() const { return m_rows; }
    int count() const { return int(m_files.size()); }
    qint64 totalSize() const;
    QString totalSizeText() const;

    // Hands the record to the player and answers the route that plays it ("" when unknown).
    Q_INVOKABLE QString play(const QString &id);
    // Deletes the copy at once; the list follows.
    Q_INVOKABLE void remove(const QString &id);
    // Reads the list again (it is read once on creation and after every change).
    Q_INVOKABLE void reload();

    static QString formatLabel(FileFormat format);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> load();
    QCoro::Task<> deleteCopy(QString id);

    QPointer<DownloadedFiles> m_source;
    QPointer<FileDownloadService> m_service;
    PlayHandOver m_handOver;
    bool m_loading = true;
    bool m_failed = false;
    QList<MediaFile> m_files;
    QVariantList m_rows;
    quint64 m_generation = 0;
};
