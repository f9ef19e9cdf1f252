#pragma once

#include "core/models/MediaFile.h"
#include "core/net/CancelToken.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class FileDownloadService;

// The state of one episode's download control: whether an offline copy exists, the download under
// way with its progress, and deleting the copy. Snack-bar texts go out through `message`; a
// control that goes away while downloading cancels the transfer ("disposed").
class EpisodeDownloadState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString fileJson READ fileJson WRITE setFileJson NOTIFY fileChanged)
    Q_PROPERTY(QString title READ title NOTIFY fileChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString deleteTitle READ deleteTitle CONSTANT)
    Q_PROPERTY(QString deleteQuestion READ deleteQuestion NOTIFY fileChanged)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString deleteLabel READ deleteLabel CONSTANT)

public:
    // EpisodeDlStatus, in this order.
    enum Status { Checking, Idle, Downloading, Downloaded };
    Q_ENUM(Status)

    // Whether the account a host needs is there (the account dialogs' check); none lets every
    // download start, the resolver then names a missing account.
    using AccountCheck = std::function<QCoro::Task<bool>(SourceHost host)>;

    EpisodeDownloadState(FileDownloadService *service, SourceAddresses addresses, AccountCheck accountCheck = {},
                         QObject *parent = nullptr);
    ~EpisodeDownloadState() override;

    static const QString kNotDownloadable;
    static constexpr int kMessageMs = 4000;

    // The episode, as its JSON text (MediaFile::toJsonString). Setting it checks for a copy.
    QString fileJson() const { return m_fileJson; }
    void setFileJson(const QString &json);
    void setFile(const MediaFile &file);

    QString title() const { return m_file ? m_file->displayName() : QString(); }
    Status status() const { return m_status; }
    double progress() const { return m_progress; }
    QString deleteTitle() const { return QStringLiteral("Xóa file offline?"); }
    QString deleteQuestion() const { return QStringLiteral("Xóa bản tải về của \"%1\"?").arg(title()); }
    QString cancelLabel() const { return QStringLiteral("Hủy"); }
    QString deleteLabel() const { return QStringLiteral("Xóa"); }

    // What a tap does in the current state: start (idle), cancel (downloading). The downloaded
    // state asks first (the control's dialog), then calls deleteCopy().
    Q_INVOKABLE void start();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void deleteCopy();

Q_SIGNALS:
    void fileChanged();
    void statusChanged();
    void progressChanged();
    // A snack-bar text for the screen, shown for durationMs.
    void message(const QString &text, int durationMs);

private:
    QCoro::Task<> recheck();
    QCoro::Task<> check();
    QCoro::Task<> download(MediaFile file);
    QCoro::Task<> removeCopy(QString id);
    void setStatus(Status status);
    void setProgress(double progress);

    QPointer<FileDownloadService> m_service;
    SourceAddresses m_addresses;
    AccountCheck m_accountCheck;
    QString m_fileJson;
    std::optional<MediaFile> m_file;
    Status m_status = Checking;
    double m_progress = 0;
    std::optional<CancelToken> m_cancel;
    quint64 m_generation = 0; // a new file makes answers about the old one stale
};
