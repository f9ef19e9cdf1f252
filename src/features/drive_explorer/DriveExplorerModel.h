#pragma once

#include "features/drive_explorer/DriveEntriesModel.h"
#include "features/drive_explorer/DriveFolderSource.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>

class HomeNotifier;

// The state of a drive explorer: the breadcrumb from the root to the current folder, the current
// folder's rows (with paging where the drive pages), loading and error, and the ticked folders and
// files, which stay ticked while the user opens other folders. Confirming adds the ticked files as
// films and the ticked folders as groups to the library.
//
// Each opening starts over at the root (start()); a listing that arrives after the user moved on is
// dropped.
class DriveExplorerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the container makes one per drive")
    Q_PROPERTY(QStringList breadcrumb READ breadcrumbNames NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    // The last listing failed; `error` is its sentence for the user, empty when it has none (the
    // screen then shows the connection error).
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    Q_PROPERTY(bool atRoot READ atRoot NOTIFY changed)
    Q_PROPERTY(DriveEntriesModel *entries READ entries CONSTANT)
public:
    DriveExplorerModel(std::unique_ptr<DriveFolderSource> source, HomeNotifier *library, QObject *parent = nullptr);
    ~DriveExplorerModel() override;

    // Back to the root with nothing ticked, and read it.
    Q_INVOKABLE void start();
    // Opens the folder of a row.
    Q_INVOKABLE void openFolder(int row);
    // Returns to a breadcrumb entry (drops the entries after it) and reads it.
    Q_INVOKABLE void openCrumb(int index);
    // The parent folder; false at the root (the explorer closes then).
    Q_INVOKABLE bool back();
    // Reads the current folder again.
    Q_INVOKABLE void retry();
    // The next page of the current folder, when there is one and none is being read.
    Q_INVOKABLE void loadMore();
    // Ticks or unticks a row.
    Q_INVOKABLE void toggle(int row);
    // Adds the ticked files, then the ticked folders, to the library and asks to close.
    Q_INVOKABLE void confirm();

    QStringList breadcrumbNames() const;
    QStringList breadcrumbKeys() const;
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    bool hasMore() const { return m_nextPageToken.has_value(); }
    bool failed() const { return m_failed; }
    QString error() const { return m_error; }
    int selectedCount() const { return int(m_selectedFolders.size() + m_selectedFiles.size()); }
    bool atRoot() const { return m_breadcrumb.size() <= 1; }
    DriveEntriesModel *entries() const { return m_entries; }
    QList<MediaGroup> selectedFolders() const { return m_selectedFolders; }
    QList<MediaFile> selectedFiles() const { return m_selectedFiles; }

Q_SIGNALS:
    void changed();
    void closeRequested();

private:
    struct Crumb {
        QString key;
        QString name;
    };

    void load();
    QCoro::Task<> runLoad(quint64 generation, QString key);
    QCoro::Task<> runLoadMore(quint64 generation, QString key, QString token);
    QSet<QString> selectedIds() const;

    std::unique_ptr<DriveFolderSource> m_source;
    QPointer<HomeNotifier> m_library;
    DriveEntriesModel *m_entries;
    QList<Crumb> m_breadcrumb;
    std::optional<QString> m_nextPageToken;
    bool m_loading = false;
    bool m_loadingMore = false;
    bool m_failed = false;
    QString m_error;
    quint64 m_generation = 0; // a new value for every folder shown; older answers are dropped
    QList<MediaGroup> m_selectedFolders;
    QList<MediaFile> m_selectedFiles;
};
