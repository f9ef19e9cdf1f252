#pragma once

#include "core/models/MediaFile.h"
#include "features/home/LibraryCopy.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <memory>

// Copies the local files the user picked into the library folder, one after another beside the
// interface thread, and shows how far the copy of the current file has come (a 4 GB file takes a
// while; the window stays responsive meanwhile).
class LocalImport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by HomeIntake")
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(QString currentName READ currentName NOTIFY progressChanged)
    Q_PROPERTY(double fraction READ fraction NOTIFY progressChanged)
    Q_PROPERTY(qint64 totalBytes READ totalBytes NOTIFY progressChanged)
public:
    explicit LocalImport(QString libraryFolder, QObject *parent = nullptr);
    ~LocalImport() override;

    // The records of the copies, in the order of the paths. Paths without a video format are skipped
    // silently; a file that cannot be copied is logged and skipped.
    QCoro::Task<QList<MediaFile>> copyAll(QStringList paths);

    bool running() const { return m_running; }
    QString currentName() const { return m_currentName; }
    double fraction() const;
    qint64 totalBytes() const { return m_progress ? m_progress->totalBytes.load() : 0; }
    QString libraryFolder() const { return m_folder; }

Q_SIGNALS:
    void runningChanged();
    void progressChanged();

private:
    QString m_folder;
    bool m_running = false;
    QString m_currentName;
    std::shared_ptr<LibraryCopy::Progress> m_progress;
    QTimer m_poll;
};
