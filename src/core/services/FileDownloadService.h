#pragma once

#include "core/models/MediaFile.h"
#include "core/net/CancelToken.h"
#include "core/net/HttpTypes.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QHash>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

class LibraryThread;
class ResolverService;

// Offline copies of library files: resolves a file's address, streams it into the download folder
// and records where the copy is and what record it belongs to (its stored JSON form) in the
// library's store, one row per copy (OfflineCopyRows), read and written on the store's thread.
//
// A transfer goes into a temporary file beside the copy, renamed into place after the last byte,
// so a failed or cancelled download never leaves a half copy under the copy's name nor destroys an
// earlier one, and the row is written only after the rename. A transfer that breaks (a dropped
// connection, a receive time-out) is tried again up to three times, continuing from the bytes on
// disk when the server honours ranges for an unchanged file, from the start otherwise.
//
// Failures reach the caller as thrown: the resolver's (ApiException), the transfer's (HttpFailure,
// Kind::Cancelled for a cancelled download) and the disk's (ApiException with a sentence for the
// user, such as a full disk or a folder that cannot be written).
class FileDownloadService : public QObject {
    Q_OBJECT
public:
    // Fractions done, from 0 to 1, never going back; 1 only once the copy is in place. Not called
    // at all when the server does not tell the length.
    using Progress = std::function<void(double fraction)>;

    // `downloadDir` is the documents folder's "Ciravo/downloads".
    FileDownloadService(ResolverService *resolver, LibraryThread *library, QString downloadDir,
                        QObject *parent = nullptr);
    ~FileDownloadService() override;

    // Downloads the file and answers the copy's path.
    QCoro::Task<QString> downloadToLocal(MediaFile file, std::optional<CancelToken> cancelToken = std::nullopt,
                                         Progress onProgress = {});
    // The path of a finished copy; none when there is none. A copy deleted behind the program's back
    // loses its path (its record stays).
    QCoro::Task<std::optional<QString>> getLocalPath(QString id);
    // Whether anything of a copy of this id is recorded (its path or its record).
    QCoro::Task<bool> isRecorded(QString id);
    // Deletes the copy (a failure to delete is ignored) and its row. An id whose keys are not its
    // own (OfflineCopyNames::hasKeysOfItsOwn) has no copy: nothing is touched.
    QCoro::Task<> deleteLocalFile(QString id);
    // The records of all copies, by id. `films` (the library's films) names copies whose record is
    // missing or unreadable; copies gone from the disk lose their row and are left out.
    QCoro::Task<QList<MediaFile>> listDownloadedFiles(QList<MediaFile> films);

    QString downloadDir() const { return m_downloadDir; }

    // The failure of a download whose record id cannot name a file.
    static QString invalidIdMessage(const QString &id);
    // What a failed download tells the user: "Tải thất bại: " and the reason; none for a
    // cancelled download, which tells nothing.
    static std::optional<QString> failureText(const std::exception_ptr &error);

    // How many further tries a broken transfer gets, and the pause before each (times the try).
    static constexpr int kRetries = 3;
    static constexpr int kRetryPauseMs = 300;

Q_SIGNALS:
    // A copy was added or deleted (or found gone): lists of copies are out of date.
    void downloadsChanged();

private:
    struct Source {
        QString url;
        HttpHeaders headers;
    };
    // The address and headers to fetch a file from (the resolver's play address).
    QCoro::Task<Source> _sourceOf(MediaFile file);

    QPointer<ResolverService> m_resolver;
    QPointer<LibraryThread> m_library;
    QString m_downloadDir;
    QHash<QString, CancelToken> m_activeParts; // temporary files of transfers under way, and their tokens
};
