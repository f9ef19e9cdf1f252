// Offline copies against the development back end (signed, ranged downloads; faults that cut or
// slow a stream), a real WebDAV server (rclone) with Basic authorisation, and hand-written answers
// for what those servers never send (no length, a file that changed between tries, no ranges).
// Mounts of a private mount namespace stand for a full disk and a read-only folder.

#include "core/models/MediaGroup.h"
#include "core/net/ApiExceptions.h"
#include "core/net/HttpClient.h"
#include "core/services/FileDownloadService.h"
#include "core/services/OfflineCopyNames.h"
#include "core/storage/TokenStorage.h"
#include "support/DevServer.h"
#include "support/OfflineCopies.h"
#include "support/ScriptedHttpServer.h"
#include "support/SessionTestSupport.h"
#include "support/TestAwait.h"
#include "support/WebDavServer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "support/PrivateMounts.h"

using TestAwait::await;
using TestAwait::failureOf;

namespace {

// Whether this process has mounts of its own (set in main before any thread starts).
bool g_privateMounts = false;

// The path as the index server lists it. sourceOf() appends the same path to the server's media
// folder, so the film must exist there for the hash and size comparisons.
const QString kMoviePath = QStringLiteral("/Movies/Northern.Lights.2019/Northern.Lights.2019.1080p.BluRay.x264.mkv");
// A prefix: the system's own reason follows it, which is why the disk tests use startsWith() and
// then look for that reason. The texts are compared as written, so rewording them in the service
// means changing them here too.
const QString kDiskFailure = QStringLiteral("Không ghi được vào thư mục tải về: ");
const QString kNotDownloadable = QStringLiteral("File này không hỗ trợ tải offline");

// The id is derived from the path, so two records of one path share an id and thereby a copy. The
// fixed addedAt keeps toJsonString() the same from run to run.
MediaFile recordOf(const QString &path, const QString &name, std::optional<QString> serverKey = std::nullopt)
{
    MediaFile file;
    file.path = path;
    file.id = MediaGroup::idFromPath(path);
    file.name = name;
    file.serverKey = serverKey;
    file.addedAt = QDateTime::fromSecsSinceEpoch(1700000000);
    return file;
}

MediaFile indexRecord(const QString &path = kMoviePath)
{
    // Section -1 is the part after the last slash, here
    // Northern.Lights.2019.1080p.BluRay.x264.mkv, which gives the copy its .mkv. The server key is
    // the same hn1 that appears in sourceOf() and in the request paths.
    return recordOf(path, path.section(QLatin1Char('/'), -1), QStringLiteral("hn1"));
}

// A file that can't be opened answers with its path instead of a hash. It then equals no real
// hash, two absent files at different paths don't compare equal, and the failed comparison names
// the file.
QByteArray sha256Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "missing: " + path.toUtf8();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed seed makes the bytes the same on every run, so a failure can be repeated. It also
    // means that two calls with the same size return equal data: a test that needs two different
    // bodies has to change one itself.
    QRandomGenerator generator(7);
    for (char &b : bytes)
        b = char(generator.generate() & 0xff);
    return bytes;
}

// Every file under a folder, relative to it.
QStringList filesUnder(const QString &root)
{
    QStringList files;
    // Hidden and system entries are listed too, so a part file left behind shows up whatever its
    // name. The result is sorted below because the iterator promises no order, and the tests
    // compare whole lists.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(root).relativeFilePath(it.next()));
    files.sort();
    return files;
}

// The fractions a download reported, checked for order.
struct ProgressLog {
    QList<double> fractions;
    // The returned function holds a pointer to this log, so the log has to stay in place and
    // outlive the download that reports to it.
    FileDownloadService::Progress callback()
    {
        return [this](double f) { fractions.append(f); };
    }
    // Rising strictly, within (0, 1) until a single final 1.
    bool isMonotonicToOne(QString *why) const
    {
        // An empty log fails as well, so this check also proves that progress was reported at all.
        // The final fraction has to be exactly 1, not merely close to it.
        if (fractions.isEmpty() || fractions.last() != 1.0) {
            *why = QStringLiteral("does not end at 1");
            return false;
        }
        // The last element is left out: it is known to be 1, and the elements before it are held
        // below 1. So 0.25, 0.5, 1 passes, 0.5, 0.5, 1 fails as not rising, and 0.5, 1, 1 fails
        // because the first 1 comes before the end.
        for (qsizetype i = 0; i + 1 < fractions.size(); ++i) {
            if (fractions.at(i) <= 0.0 || fractions.at(i) >= 1.0) {
                *why = QStringLiteral("fraction %1 outside (0, 1) before the end").arg(fractions.at(i));
                return false;
            }
            if (i > 0 && fractions.at(i) <= fractions.at(i - 1)) {
                *why = QStringLiteral("went back from %1 to %2").arg(fractions.at(i - 1)).arg(fractions.at(i));
                return false;
            }
        }
        return true;
    }
};

} // namespace

// One development server runs for the whole class, while init() and cleanup() begin and end a
// profile around each test function and data row. A typical test sends a record through
// downloadToLocal() and then compares up to four traces of it: the files on disk, the offline
// rows, the requests the server saw and the fractions reported. m_server is declared before
// m_profile, so it is destroyed after it.
class FileDownloadServiceTest : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    BackendTestProfile m_profile;

    // These accessors go through the profile's container on each call, so they must not be used
    // once a test has reset it. A test that needs a folder after that has to read it beforehand.
    TestedServices *container() const { return m_profile.container->get(); }
    FileDownloadService *service() const { return container()->fileDownloadService(); }
    QString downloadDir() const { return container()->downloadDir(); }
    QString documentsDir() const { return m_profile.container->documentsDir(); }
    // The file behind an index path on the server's side, used as the reference that a finished
    // copy is compared with.
    static QString sourceOf(const QString &indexPath) { return DevServerProcess::mediaDir() + "/index/hn1" + indexPath; }

    QList<OfflineCopyRows::Row> offlineRows() const { return OfflineCopies::rows(container()); }
    std::optional<OfflineCopyRows::Row> offlineRow(const QString &id) const { return OfflineCopies::row(container(), id); }
    // Writes a row without any download, which lets a test set up states such as a path without a
    // record or a row whose file is gone. A nullopt stands for the missing half.
    void record(const QString &id, const std::optional<QString> &path, const std::optional<QString> &record) const
    {
        OfflineCopies::record(container(), {id, path, record});
    }

    // Mounts a fresh file system on the download folder (private to this process).
    bool mountOnDownloadFolder(bool readOnly, const QByteArray &options)
    {
        // The mount point has to exist, and before a first download the folder may not have been
        // made yet.
        QDir().mkpath(downloadDir());
        return PrivateMounts::mountScratch(downloadDir(), readOnly, options);
    }

private Q_SLOTS:
    // When this fails, Qt Test runs none of the test functions, so a server that can't start gives
    // one clear message instead of a failure per test.
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }
    void init() { m_profile.begin(m_server); }
    void cleanup()
    {
        // The container is missing after the test that closes the service, and downloadDir() would
        // dereference it. Unmounting comes before end(), while the folder can still be asked for,
        // and is also called after tests that mounted nothing.
        if (m_profile.container)
            PrivateMounts::unmount(downloadDir());
        m_profile.end();
    }

    void downloadsAnIndexServerFileIntoPlace()
    {
        const MediaFile file = indexRecord();
        ProgressLog progress;
        const QString path = await(service()->downloadToLocal(file, std::nullopt, progress.callback()));

        // The copy is named after the id; the record's name contributes nothing but the extension.
        QCOMPARE(path, downloadDir() + "/" + file.id + ".mkv");
        QCOMPARE(sha256Of(path), sha256Of(sourceOf(kMoviePath)));
        QCOMPARE(offlineRow(file.id)->path, std::optional<QString>(path));
        QCOMPARE(offlineRow(file.id)->record, std::optional<QString>(file.toJsonString()));
        QString why;
        QVERIFY2(progress.isMonotonicToOne(&why), qPrintable(why));
        // The listing starts at the documents folder, above the download folder, so a temporary
        // file left beside the downloads would be noticed too.
        QCOMPARE(filesUnder(documentsDir()), QStringList{"Ciravo/downloads/" + file.id + ".mkv"});
        QCOMPARE(await(service()->getLocalPath(file.id)), std::optional<QString>(path));
        // The address came from the index server, then the file from the signed link.
        QCOMPARE(m_server.requests("/index/hn1/api/raw").size(), 1);
        QCOMPARE(m_server.requests("/files/").size(), 1);
    }

    // The stream is cut half-way: the next try asks for the rest only, tied to the same file.
    void aCutTransferContinuesWhereItBroke()
    {
        const MediaFile file = indexRecord();
        const qint64 size = QFileInfo(sourceOf(kMoviePath)).size();
        // A precondition on the test film: if it were tiny, a cut at half its size would leave
        // next to nothing to resume from.
        QVERIFY(size > 4096);
        // The fault applies once, so the try that follows the cut can finish.
        m_server.addFault({{"path", "/files/"}, {"dropAfterBytes", double(size / 2)}, {"times", 1}});
        ProgressLog progress;
        const QString path = await(service()->downloadToLocal(file, std::nullopt, progress.callback()));

        QCOMPARE(sha256Of(path), sha256Of(sourceOf(kMoviePath)));
        // The network layer may itself re-send a request whose connection dropped; of this
        // service's requests, the first asks for the whole file and the second for the rest.
        const QJsonArray fetches = m_server.requests("/files/");
        // Requests without a Range header may include repeats by the network layer, so their
        // number is not fixed. The ranged ones can come from nothing but the service's own resume,
        // and of those there must be exactly one.
        QJsonArray ranged;
        for (const QJsonValue &f : fetches) {
            if (f.toObject().value("headers").toObject().contains("range"))
                ranged.append(f);
        }
        QVERIFY(fetches.size() >= 2);
        QVERIFY(!fetches.first().toObject().value("headers").toObject().contains("range"));
        QCOMPARE(ranged.size(), 1);
        const QJsonObject second = ranged.at(0).toObject().value("headers").toObject();
        const QString range = second.value("range").toString();
        QVERIFY2(range.startsWith("bytes=") && range.endsWith("-"), qPrintable(range));
        // For "bytes=5000-", mid(6) drops "bytes=" and chopped(1) drops the open end, leaving
        // 5000. The server sent no more than size / 2 bytes, which is the upper bound; a lower
        // value is allowed, and 0 would mean that nothing was kept.
        const qint64 resumedAt = range.mid(6).chopped(1).toLongLong();
        QVERIFY2(resumedAt > 0 && resumedAt <= size / 2, qPrintable(range));
        // If-Range makes the server send the rest only while its validator still matches. Without
        // it, the tail of a changed file could be joined to the head of the old one.
        QVERIFY(!second.value("if-range").toString().isEmpty());
        QString why;
        // The fractions run on across the cut: the second try continues from the resumed position
        // instead of counting from zero again.
        QVERIFY2(progress.isMonotonicToOne(&why), qPrintable(why));
        QCOMPARE(filesUnder(downloadDir()), QStringList{file.id + ".mkv"});
    }

    // A stream cut on every try fails after three more, leaving nothing behind.
    void aTransferThatKeepsBreakingFails()
    {
        const MediaFile file = indexRecord();
        // There is no "times" here, so each new try is cut after 1000 bytes as well, until the
        // service gives up.
        m_server.addFault({{"path", "/files/"}, {"dropAfterBytes", 1000}});
        const auto failure = failureOf<HttpFailure>(service()->downloadToLocal(file));
        QVERIFY(failure);
        QCOMPARE(failure->kind, HttpFailure::Kind::Connection);
        // The log gets one line per retry, while the request count is one higher for the first
        // try. That count is a lower bound, since the network layer may add requests of its own.
        QCOMPARE(m_profile.log->lines().filter("transfer broke").size(), FileDownloadService::kRetries);
        QVERIFY(m_server.requests("/files/").size() >= 1 + FileDownloadService::kRetries);
        QVERIFY(offlineRows().isEmpty());
        QCOMPARE(filesUnder(downloadDir()), QStringList());
    }

    // A status such as 403 is an answer and not a broken connection, so it uses up none of the
    // retries: one request is made, and the failure carries the status code.
    void aRefusedLinkIsNotTriedAgain()
    {
        m_server.addFault({{"path", "/files/"}, {"status", 403}});
        const auto failure = failureOf<HttpFailure>(service()->downloadToLocal(indexRecord()));
        QVERIFY(failure);
        QCOMPARE(failure->kind, HttpFailure::Kind::BadResponse);
        QCOMPARE(failure->statusCode(), std::optional<int>(403));
        QCOMPARE(m_server.requests("/files/").size(), 1);
        QVERIFY(offlineRows().isEmpty());
        QCOMPARE(filesUnder(downloadDir()), QStringList());
    }

    void aCancelLeavesNoKeyAndNoFile()
    {
        const MediaFile file = indexRecord();
        // At 8192 bytes a second the film is still on its way when the first fraction is reported,
        // so the cancel below falls in the middle of the transfer.
        m_server.addFault({{"path", "/files/"}, {"bytesPerSecond", 8192}});
        CancelToken cancel;
        QList<double> seen;
        const auto failure = failureOf<HttpFailure>(service()->downloadToLocal(file, cancel, [&](double f) {
            seen.append(f);
            // Cancelling from inside the progress callback is the tightest case. That seen holds
            // one element afterwards shows that no further fraction is reported once the token is
            // cancelled.
            cancel.cancel(QStringLiteral("disposed"));
        }));
        QVERIFY(failure);
        QCOMPARE(failure->kind, HttpFailure::Kind::Cancelled);
        // The reason given to cancel() comes back as the message of the failure.
        QCOMPARE(failure->message, QStringLiteral("disposed"));
        QCOMPARE(seen.size(), 1);
        QVERIFY(seen.at(0) < 1.0);
        QVERIFY(offlineRows().isEmpty());
        QCOMPARE(filesUnder(downloadDir()), QStringList());
        QCOMPARE(await(service()->getLocalPath(file.id)), std::optional<QString>());
    }

    // Closing the service (the program quitting) stops a transfer under way at once instead of
    // letting its thread run to the end, and the temporary file goes.
    void closingTheServiceStopsATransferUnderWay()
    {
        const MediaFile file = indexRecord();
        m_server.addFault({{"path", "/files/"}, {"bytesPerSecond", 8192}});
        bool progressed = false;
        auto download = service()->downloadToLocal(file, std::nullopt, [&](double) { progressed = true; });
        // Waiting for the first fraction makes sure that bytes are flowing; closing earlier would
        // test a download that had not begun its transfer.
        QTRY_VERIFY(progressed);
        // Read before the reset, because downloadDir() goes through the container that is about to
        // go.
        const QString folder = downloadDir();
        m_profile.container.reset(); // the services go, as when the program quits
        // The future outlives the service that made it and must still finish, with a failure, so
        // that a caller waiting on it is not left hanging.
        const auto failure = failureOf<HttpFailure>(std::move(download));
        QVERIFY(failure);
        QCOMPARE(failure->kind, HttpFailure::Kind::Cancelled);
        QCOMPARE(failure->message, QStringLiteral("The download service was closed"));
        // The temporary file may disappear slightly after the failure arrives, so the check is
        // repeated until it holds or times out.
        QTRY_COMPARE(filesUnder(folder), QStringList());
    }

    // Downloading again and giving up half-way keeps the copy that was there, untouched.
    void aCancelledDownloadAgainKeepsTheFinishedCopy()
    {
        const MediaFile file = indexRecord();
        const QString path = await(service()->downloadToLocal(file));
        const QByteArray before = sha256Of(path);

        // Set after the first download, which therefore runs at full speed; the second one is slow
        // enough to be cancelled half-way.
        m_server.addFault({{"path", "/files/"}, {"bytesPerSecond", 8192}});
        CancelToken cancel;
        QVERIFY(failureOf<HttpFailure>(
            service()->downloadToLocal(file, cancel, [&](double) { cancel.cancel(QStringLiteral("disposed")); })));

        QCOMPARE(sha256Of(path), before);
        QCOMPARE(offlineRow(file.id)->path, std::optional<QString>(path));
        // A single file is left: the part of the second download is gone, and the finished copy
        // was not replaced before its successor was complete.
        QCOMPARE(filesUnder(downloadDir()), QStringList{file.id + ".mkv"});
    }

    // Ids from the cloud or a backup that are not one plain file name are refused before anything
    // is fetched or written.
    void hostileIdsAreRefused_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("parent") << "../x";
        QTest::newRow("folder") << "a/b";
        QTest::newRow("empty") << "";
        QTest::newRow("climbing name") << "x.mkv/../../y";
        QTest::newRow("dot-dot") << "..";
        QTest::newRow("dot") << ".";
        QTest::newRow("hidden") << ".x";
        QTest::newRow("backslash") << "a\\b";
        QTest::newRow("drive") << "c:x";
        QTest::newRow("line break") << "a\nb";
        QTest::newRow("too long") << QString(129, QLatin1Char('a'));
        QTest::newRow("a device name on Windows") << "CON";
        QTest::newRow("a device name before a dot") << "nul.backup";
        QTest::newRow("a port") << "com1";
        QTest::newRow("another id's record key") << "meta_okid";
    }
    void hostileIdsAreRefused()
    {
        QFETCH(QString, id);
        MediaFile file = indexRecord();
        // The path, name and server key stay valid, so the id is the one reason for the refusal.
        file.id = id;
        const auto failure = failureOf<ApiException>(service()->downloadToLocal(file));
        QVERIFY(failure);
        QCOMPARE(failure->message(), FileDownloadService::invalidIdMessage(id));
        QVERIFY(failure->message().startsWith(QStringLiteral("Mã file không hợp lệ")));
        // Every request path contains a slash, so zero here means that the server was asked for
        // nothing at all, not even for the signed link.
        QCOMPARE(m_server.requests("/").size(), 0);
        QVERIFY(offlineRows().isEmpty());
        // The data folder may hold other files of the profile; the filter narrows the list to what
        // lies under a Ciravo folder.
        QCOMPARE(filesUnder(m_profile.container->dataDir()).filter("Ciravo/"), QStringList());
    }

    // A copy's name is one that Windows accepts too, wherever the library was made: the names it
    // keeps for its devices (in any case, alone or before a dot) are refused; names that only
    // resemble them are not.
    void copyNamesWorkOnWindows_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("accepted");
        for (const char *device : {"CON", "PRN", "AUX", "NUL", "con", "Nul", "aUx"})
            QTest::addRow("%s", device) << QString::fromLatin1(device) << false;
        for (const char *port : {"COM1", "COM9", "com0", "LPT1", "lpt9", "Lpt5"})
            QTest::addRow("%s", port) << QString::fromLatin1(port) << false;
        QTest::newRow("COM with a superscript digit") << QStringLiteral("COM\u00b9") << false;
        QTest::newRow("LPT with a superscript digit") << QStringLiteral("lpt\u00b3") << false;
        // What counts is the part before the first dot: CON.mp4 and aux.x.y are refused for CON
        // and aux, while film.con further down is accepted because its first part is film.
        QTest::newRow("device before an extension") << "CON.mp4" << false;
        QTest::newRow("device before several dots") << "aux.x.y" << false;
        QTest::newRow("control character") << "a\x01b" << false;
        for (const char *reserved : {"a<b", "a>b", "a:b", "a\"b", "a/b", "a\\b", "a|b", "a?b", "a*b"})
            QTest::addRow("%s", reserved) << QString::fromLatin1(reserved) << false;
        QTest::newRow("space") << "a b" << false;
        QTest::newRow("trailing space") << "ab " << false;
        QTest::newRow("a record id") << MediaGroup::idFromPath(kMoviePath) << true;
        QTest::newRow("longer than a device") << "CONSOLE" << true;
        QTest::newRow("a device inside") << "xCON" << true;
        QTest::newRow("device after a dot") << "film.con" << true;
        QTest::newRow("port of two digits") << "COM10" << true;
        QTest::newRow("port without a digit") << "LPT" << true;
        QTest::newRow("port with a letter") << "COMx" << true;
        // With the extension added the name becomes "ab..mp4", which no longer ends with a dot.
        QTest::newRow("trailing dot, the extension follows") << "ab." << true;
        QTest::newRow("meta inside") << "okid_meta_" << true;
    }
    void copyNamesWorkOnWindows()
    {
        QFETCH(QString, id);
        QFETCH(bool, accepted);
        QCOMPARE(!OfflineCopyNames::idProblem(id).has_value(), accepted);
        // A refused id gets no file name, so there is nothing more to check.
        if (!accepted)
            return;
        // The name made for it never ends with a dot or a space and holds no device name.
        const QString name = OfflineCopyNames::fileName(id, QStringLiteral("x."));
        // The name "x." has nothing after its dot and falls back to .mp4, so the id "film.con"
        // gives "film.con.mp4".
        QCOMPARE(name, id + ".mp4");
        // Section 0 to 0 is the part before the first dot, the one Windows compares with its
        // device names. For "ab." that is "ab".
        QVERIFY(!OfflineCopyNames::idProblem(name.section(QLatin1Char('.'), 0, 0)));
    }

    // The keys of one id never name another's: deleting the id "meta_" + id touches neither the
    // copy of id nor its record, and a command line delete says there is no such copy.
    void keysOfDifferentIdsNeverMeet()
    {
        MediaFile file = indexRecord();
        file.id = QStringLiteral("okid");
        const QString path = await(service()->downloadToLocal(file));
        QVERIFY(QFile::exists(path));
        const QString meta = QStringLiteral("meta_okid");
        // An id that can't name a copy is no error when deleting: the call has to finish without
        // an exception and change nothing.
        await(service()->deleteLocalFile(meta));
        QCOMPARE(await(service()->getLocalPath(meta)), std::optional<QString>());
        QVERIFY(QFile::exists(path));
        QCOMPARE(offlineRow("okid")->path, std::optional<QString>(path));
        QCOMPARE(offlineRow("okid")->record, std::optional<QString>(file.toJsonString()));
        QCOMPARE(await(service()->getLocalPath(QStringLiteral("okid"))), std::optional<QString>(path));
        // No library films are passed in, so the one record listed can't have come from there; it
        // is read from the row of okid.
        const QList<MediaFile> listed = await(service()->listDownloadedFiles({}));
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.at(0).toJsonString(), file.toJsonString());
    }

    // The name only lends its extension, and only a plain one: the copy lands in the folder.
    void hostileNamesKeepTheCopyInTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("parent") << "../x" << ".mp4";
        QTest::newRow("folder") << "a/b" << ".mp4";
        QTest::newRow("empty") << "" << ".mp4";
        QTest::newRow("climbing") << "x.mkv/../../y" << ".mp4";
        QTest::newRow("trailing dot") << "x." << ".mp4";
        QTest::newRow("300-character extension") << "x." + QString(300, QLatin1Char('m')) << ".mp4";
        // This row and the next mark the limit: an extension of nine characters is replaced by
        // .mp4, one of eight is kept.
        QTest::newRow("9 characters") << "x.abcdefghi" << ".mp4";
        QTest::newRow("8 characters") << "x.abcdefgh" << ".abcdefgh";
        QTest::newRow("space") << "x.mk v" << ".mp4";
        QTest::newRow("no extension") << "Film" << ".mp4";
        // The extension keeps its case and is not normalised to lower case.
        QTest::newRow("upper case") << "Film.MKV" << ".MKV";
        QTest::newRow("several dots") << "a.b.c.webm" << ".webm";
        QTest::newRow("letters beyond ASCII") << "x.mkvđ" << ".mp4";
    }
    // The extension is what follows the last dot, provided it is plain. In "x.mkv/../../y" that is
    // "/y", which is not, so the copy gets .mp4 and the slashes never reach the path; "a.b.c.webm"
    // gives .webm.
    void hostileNamesKeepTheCopyInTheFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        MediaFile file = indexRecord();
        file.name = name;
        const QString path = await(service()->downloadToLocal(file));
        QCOMPARE(path, downloadDir() + "/" + file.id + extension);
        QCOMPARE(filesUnder(documentsDir()), QStringList{"Ciravo/downloads/" + file.id + extension});
        // Searches the whole data folder for the id, which catches a copy that a name with ".."
        // might have placed outside the documents folder.
        QCOMPARE(filesUnder(m_profile.container->dataDir()).filter(file.id), QStringList{"Documents/Ciravo/downloads/" + file.id + extension});
        QCOMPARE(sha256Of(path), sha256Of(sourceOf(kMoviePath)));
    }

    // The path is absolute like that of an index record, but the record has no server key, so
    // there is no server to fetch it from. It is refused before anything is written.
    void anAddressThatIsNoDownloadIsRefused()
    {
        const MediaFile local = recordOf(QStringLiteral("/home/user/Videos/a.mkv"), QStringLiteral("a.mkv"));
        const auto failure = failureOf<ApiException>(service()->downloadToLocal(local));
        QVERIFY(failure);
        QCOMPARE(failure->message(), kNotDownloadable);
        QCOMPARE(filesUnder(documentsDir()), QStringList());
    }

    void aReadOnlyFolderFailsAndRecordsNothing()
    {
        // Without mounts of its own the process can't set up this folder, so the test is skipped
        // and not reported as failed.
        if (!g_privateMounts)
            QSKIP("needs a private mount namespace (Linux, run as root)");
        QVERIFY(mountOnDownloadFolder(true, "size=1m"));
        const auto failure = failureOf<ApiException>(service()->downloadToLocal(indexRecord()));
        QVERIFY(failure);
        QVERIFY2(failure->message().startsWith(kDiskFailure), qPrintable(failure->message()));
        // "Read-only" comes from the system's error text, which the message has to carry after its
        // prefix so that the user learns why writing failed.
        QVERIFY2(failure->message().contains("Read-only"), qPrintable(failure->message()));
        QVERIFY(offlineRows().isEmpty());
    }

    void aFullDiskFailsRemovesThePartAndRecordsNothing()
    {
        if (!g_privateMounts)
            QSKIP("needs a private mount namespace (Linux, run as root)");
        const qint64 size = QFileInfo(sourceOf(kMoviePath)).size();
        // Half the size of the film: the download starts normally and runs out of room part-way,
        // which leaves a part file to be removed.
        QVERIFY(mountOnDownloadFolder(false, "size=" + QByteArray::number(size / 2)));
        const auto failure = failureOf<ApiException>(service()->downloadToLocal(indexRecord()));
        QVERIFY(failure);
        QVERIFY2(failure->message().startsWith(kDiskFailure), qPrintable(failure->message()));
        QVERIFY2(failure->message().contains("space", Qt::CaseInsensitive), qPrintable(failure->message()));
        QVERIFY(offlineRows().isEmpty());
        QCOMPARE(filesUnder(downloadDir()), QStringList());
        // A full disk is no broken transfer: nothing was fetched again.
        QCOMPARE(m_server.requests("/files/").size(), 1);
    }

    // A server that does not tell the length: the copy completes without any progress.
    void anAnswerOfUnknownLengthReportsNoProgress()
    {
        const QByteArray body = randomBytes(300000);
        ScriptedHttpServer server;
        server.onRequest([&](ScriptedHttpServer::Exchange &x) {
            // With no Content-Length, closing the connection is what marks the end of the body.
            // The close is therefore a normal end here and must not be taken for a broken
            // transfer.
            x.send("HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nConnection: close\r\n\r\n" + body);
            x.socket->disconnectFromHost();
        });
        const MediaFile file = recordOf(server.baseUrl() + "/v/clip.mp4", QStringLiteral("clip.mp4"));
        ProgressLog progress;
        const QString path = await(service()->downloadToLocal(file, std::nullopt, progress.callback()));
        // With no total there is no fraction to compute, and not even the final 1 is reported. A
        // caller can't rely on a 1 to learn that the download is done; the future tells it.
        QCOMPARE(progress.fractions, QList<double>());
        QFile copy(path);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), body);
    }

    // Broken off, then the file changes on the server: the next try is answered with the whole new
    // file (If-Range no longer matches), which replaces the stale bytes.
    void aFileThatChangedBetweenTriesStartsAgain()
    {
        const QByteArray v1 = randomBytes(200000);
        QByteArray v2 = v1;
        // Both versions have 200000 bytes and differ in a single one, so the length can't reveal
        // the change; the ETag does.
        v2[150000] = char(v2[150000] ^ 0x5a);
        ScriptedHttpServer server;
        server.onRequest([&](ScriptedHttpServer::Exchange &x) {
            if (!x.request.hasHeader("Range")) {
                x.send("HTTP/1.1 200 OK\r\nContent-Length: 200000\r\nAccept-Ranges: bytes\r\nETag: \"v1\"\r\n\r\n"
                       + v1.left(100000));
                // disconnectFromHost() writes out what is pending before it closes. The client
                // thus receives 100000 of the 200000 bytes promised, which is why the resume
                // position can be compared exactly below.
                x.socket->disconnectFromHost();
                return;
            }
            // Answers 200 with the whole file although a range was asked for. The service has to
            // drop the 100000 bytes it holds; appending would give a copy of 300000 bytes.
            x.reply(200, v2, "video/mp4", {{"Accept-Ranges", "bytes"}, {"ETag", "\"v2\""}});
        });
        const MediaFile file = recordOf(server.baseUrl() + "/v/changing.mkv", QStringLiteral("changing.mkv"));
        ProgressLog progress;
        const QString path = await(service()->downloadToLocal(file, std::nullopt, progress.callback()));
        // (The network layer may re-send the first request itself when its connection drops.)
        QVERIFY(server.requests().size() >= 2);
        QCOMPARE(server.requests().last().header("If-Range"), QByteArray("\"v1\""));
        QCOMPARE(server.requests().last().header("Range"), QByteArray("bytes=100000-"));
        QFile copy(path);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), v2);
        QString why;
        // The first try may have reported up to 100000 / 200000 = 0.5. The second starts at byte
        // 0, yet the fractions below that mark must not be reported again.
        QVERIFY2(progress.isMonotonicToOne(&why), qPrintable(why));
    }

    // Without range support (or without a validator) a broken transfer starts again from the top.
    void aServerWithoutRangesStartsAgain_data()
    {
        QTest::addColumn<QByteArray>("firstHeaders");
        // A resume needs both Accept-Ranges: bytes and a strong validator, and each row takes one
        // of them away. A weak ETag (W/) doesn't promise identical bytes, so HTTP doesn't allow it
        // in If-Range.
        QTest::newRow("no Accept-Ranges") << QByteArray("ETag: \"v1\"\r\n");
        QTest::newRow("no validator") << QByteArray("Accept-Ranges: bytes\r\n");
        QTest::newRow("weak validator only") << QByteArray("Accept-Ranges: bytes\r\nETag: W/\"v1\"\r\n");
    }
    void aServerWithoutRangesStartsAgain()
    {
        QFETCH(QByteArray, firstHeaders);
        const QByteArray body = randomBytes(120000);
        ScriptedHttpServer server;
        server.onRequest([&](ScriptedHttpServer::Exchange &x) {
            // The request being answered is already in the list, so a size of 1 means the first
            // one. Whatever comes next, from the service or from the network layer, gets the whole
            // body.
            if (server.requests().size() == 1) {
                x.send("HTTP/1.1 200 OK\r\nContent-Length: 120000\r\n" + firstHeaders + "\r\n" + body.left(50000));
                x.socket->disconnectFromHost();
                return;
            }
            x.reply(200, body, "video/mp4");
        });
        const MediaFile file = recordOf(server.baseUrl() + "/v/plain.mp4", QStringLiteral("plain.mp4"));
        const QString path = await(service()->downloadToLocal(file));
        QVERIFY(server.requests().size() >= 2);
        // Checked for all requests, since a Range sent on any try would mean that the service
        // resumed without the means to do so safely.
        for (const auto &request : server.requests())
            QVERIFY(!request.hasHeader("Range"));
        QFile copy(path);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), body);
    }

    void aWebDavDownloadCarriesBasicAuthorisation()
    {
        const QString user = m_profile.secrets.keep(QStringLiteral("nas-user"));
        const QString password = m_profile.secrets.keep(QStringLiteral("nas-pass-Zq7!"));
        QTemporaryDir root;
        QDir().mkpath(root.path() + "/Phim");
        const QByteArray body = randomBytes(400000);
        {
            // In an address, # would start the fragment, ? the query and % an escape, and the
            // space and the accented letter need encoding too. The download succeeds only if the
            // path is encoded properly. The inner scope closes the file, and so writes it out,
            // before the server starts.
            QFile f(root.path() + "/Phim/Tập #1 ?100%.mkv");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(body);
        }
        WebDavServerProcess dav;
        QVERIFY2(dav.start(root.path(), user, password), qPrintable(dav.errorString()));
        const MediaFile file = recordOf(QStringLiteral("webdav:/Phim/Tập #1 ?100%.mkv"), QStringLiteral("Tập #1 ?100%.mkv"));

        // Without an account there is nothing to send.
        const auto missing = failureOf<ApiException>(service()->downloadToLocal(file));
        QVERIFY(missing);
        QCOMPARE(missing->message(), QStringLiteral("Chưa cấu hình tài khoản WebDAV. Hãy vào Cài đặt để thiết lập."));

        await(container()->tokenStorage()->saveWebDavCredentials(dav.baseUrl(), user, password));
        ProgressLog progress;
        const QString path = await(service()->downloadToLocal(file, std::nullopt, progress.callback()));
        QCOMPARE(path, downloadDir() + "/" + file.id + ".mkv");
        QFile copy(path);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), body);
        QString why;
        QVERIFY2(progress.isMonotonicToOne(&why), qPrintable(why));
    }

    // An offline copy of a WebDAV file follows the NAS's redirects: within the NAS with its Basic
    // authorisation, to another origin (here a second port of 127.0.0.1) without it, and when that
    // origin refuses, the failure says why.
    void aWebDavDownloadFollowsRedirectsWithoutTakingTheCredentialsAway_data()
    {
        QTest::addColumn<bool>("sameOrigin");
        QTest::addColumn<int>("status"); // of the address the NAS points to
        QTest::newRow("within the NAS") << true << 200;
        QTest::newRow("another origin") << false << 200;
        QTest::newRow("another origin that refuses") << false << 403;
    }
    void aWebDavDownloadFollowsRedirectsWithoutTakingTheCredentialsAway()
    {
        QFETCH(bool, sameOrigin);
        QFETCH(int, status);
        const QString password = m_profile.secrets.keep(QStringLiteral("nas-pass-Rd3!"));
        const QByteArray body = randomBytes(200000);
        // Shared by both servers, so the place the redirect leads to behaves the same on either
        // origin. A refusal is sent with an empty body.
        auto serve = [&](ScriptedHttpServer::Exchange &x) { x.reply(status, status == 200 ? body : QByteArray(), "video/mp4"); };
        ScriptedHttpServer elsewhere;
        elsewhere.onRequest(serve);
        ScriptedHttpServer nas;
        nas.onRequest([&](ScriptedHttpServer::Exchange &x) {
            // In the same-origin row this server is also the target of its own redirect. Without
            // this branch it would redirect /store/a.mkv to itself again and again.
            if (x.request.target.startsWith("/store/"))
                return serve(x);
            // Both servers run on one host, so the port alone makes the origins differ. That is
            // enough: credentials belong to scheme, host and port together.
            const QString to = (sameOrigin ? nas.baseUrl() : elsewhere.baseUrl()) + QStringLiteral("/store/a.mkv");
            x.reply(302, "", "text/plain", {{"Location", to.toUtf8()}});
        });
        await(container()->tokenStorage()->saveWebDavCredentials(nas.baseUrl(), QStringLiteral("me"), password));
        const MediaFile file = recordOf(QStringLiteral("webdav:/Phim/a.mkv"), QStringLiteral("a.mkv"));
        const QString copy = downloadDir() + "/" + file.id + ".mkv";

        if (status == 200) {
            QCOMPARE(await(service()->downloadToLocal(file)), copy);
            QFile f(copy);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll() == body);
        } else {
            const auto failure = failureOf<HttpFailure>(service()->downloadToLocal(file));
            QVERIFY(failure);
            // failureText() takes an exception pointer and returns an optional, so the caught
            // failure is wrapped again first. The text has to mention the other origin, since a
            // bare 403 would look as if the NAS itself had refused the account.
            const QString shown = *FileDownloadService::failureText(std::make_exception_ptr(*failure));
            QVERIFY2(shown.contains(QStringLiteral("another origin")), qPrintable(shown));
            QVERIFY(!QFileInfo::exists(copy));
        }
        QVERIFY(!nas.requests().isEmpty());
        // In the same-origin row this covers the redirected request as well, which must keep its
        // authorisation.
        for (const auto &request : nas.requests())
            QVERIFY(request.header("Authorization").startsWith("Basic "));
        // The second server is contacted exactly when the redirect leaves the NAS. In the
        // same-origin row its list is empty and the loop below has nothing to check.
        QCOMPARE(elsewhere.requests().isEmpty(), sameOrigin);
        for (const auto &request : elsewhere.requests())
            QVERIFY(!request.hasHeader("Authorization"));
    }

    void aLocalPathOfACopyGoneFromTheDiskIsForgotten()
    {
        const MediaFile file = indexRecord();
        const QString path = await(service()->downloadToLocal(file));
        QVERIFY(QFile::remove(path));
        // Asking for the path has a side effect: when the file is missing, the stored path is
        // dropped, and the row stays with its record alone.
        QCOMPARE(await(service()->getLocalPath(file.id)), std::optional<QString>());
        QVERIFY(offlineRow(file.id) && !offlineRow(file.id)->path);
        QCOMPARE(offlineRow(file.id)->record, std::optional<QString>(file.toJsonString())); // the record stays
        // An id that was never downloaded gives an empty answer, not a failure.
        QCOMPARE(await(service()->getLocalPath(QStringLiteral("never-downloaded"))), std::optional<QString>());
    }

    void deletingRemovesTheCopyAndBothKeys()
    {
        const MediaFile file = indexRecord();
        const QString path = await(service()->downloadToLocal(file));
        // Created after the download, so the signals counted are those of the deletion alone.
        QSignalSpy changed(service(), &FileDownloadService::downloadsChanged);
        await(service()->deleteLocalFile(file.id));
        QVERIFY(!QFile::exists(path));
        QVERIFY(offlineRows().isEmpty());
        QCOMPARE(changed.size(), 1);

        // A copy already gone from the disk still loses both keys.
        const QString again = await(service()->downloadToLocal(file));
        // Removing the file behind the service's back must not make the deletion stop half-way: a
        // missing file is no reason to keep the row.
        QVERIFY(QFile::remove(again));
        await(service()->deleteLocalFile(file.id));
        QVERIFY(offlineRows().isEmpty());
    }

    // A key never makes the service delete a file it did not name for that id.
    void deletingTouchesOnlyTheCopy()
    {
        // Lies in the documents folder but outside the download folder, and its name isn't made
        // from the id abc.
        const QString bystander = documentsDir() + "/keep-me.mkv";
        {
            QFile f(bystander);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("precious");
        }
        // The row claims that the bystander is the copy of abc. Deleting abc has to drop the row
        // without following its path.
        record("abc", bystander, "{}");
        await(service()->deleteLocalFile(QStringLiteral("abc")));
        QVERIFY(QFile::exists(bystander));
        QVERIFY(offlineRows().isEmpty());
    }

    // Records come from their own key, else the library's film, else the file itself; copies gone
    // from the disk lose their keys.
    void listingNamesEveryCopy()
    {
        const MediaFile stored = indexRecord();
        await(service()->downloadToLocal(stored));

        QDir().mkpath(downloadDir());
        // Returns the full path for use in a row. The file is closed, and its bytes written out,
        // when the lambda returns, so the sizes read later are complete.
        auto place = [&](const QString &name, const QByteArray &bytes) {
            QFile f(downloadDir() + "/" + name);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            return f.fileName();
        };
        MediaFile film = recordOf(QStringLiteral("url:https://example.test/f.mkv"), QStringLiteral("Film.mkv"));
        film.title = QStringLiteral("Phim hay");
        // Has a path but no record, so its data must come from the library list passed to
        // listDownloadedFiles().
        record(film.id, place(film.id + ".mkv", "12345"), std::nullopt);
        const QString orphan = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
        const QString orphanPath = place(orphan + ".MKV", QByteArray(2048, 'x'));
        // The record can't be parsed and the id isn't in the library, which leaves the file on
        // disk as the one source.
        record(orphan, orphanPath, QStringLiteral("not json"));
        // The opposite case: a valid record whose file doesn't exist. It must not be listed, which
        // makes three results out of four rows.
        record("gone", downloadDir() + "/gone.mkv", stored.toJsonString());

        const QList<MediaFile> records = await(service()->listDownloadedFiles({film}));
        QCOMPARE(records.size(), 3);
        // Looked up by id, so the test doesn't depend on the order of the list.
        QMap<QString, MediaFile> byId;
        for (const MediaFile &r : records)
            byId.insert(r.id, r);
        QCOMPARE(byId.value(stored.id).toJsonString(), stored.toJsonString());
        QCOMPARE(byId.value(film.id).toJsonString(), film.toJsonString());
        const MediaFile built = byId.value(orphan);
        // These values are read from the file: its name, path, size and time of change. The
        // upper-case .MKV is still recognised as mkv.
        QCOMPARE(built.name, orphan + ".MKV");
        QCOMPARE(built.path, orphanPath);
        QCOMPARE(built.size, qint64(2048));
        QCOMPARE(built.format, FileFormat::mkv);
        QCOMPARE(built.category, FileCategory::movie);
        QCOMPARE(built.addedAt, QFileInfo(orphanPath).lastModified());
        // Listing cleans up as it goes: the row without a file is removed entirely, unlike in
        // getLocalPath(), which keeps the record.
        QVERIFY(!offlineRow("gone"));
    }
};

int main(int argc, char **argv)
{
    // Mounts made by the disk tests stay inside this process and its children. Done before the
    // first thread starts: a mount namespace belongs to a thread.
    g_privateMounts = PrivateMounts::enter();
    QCoreApplication app(argc, argv);
    FileDownloadServiceTest test;
    // The exit code is 0 when nothing failed, which is what a test runner looks at. The test
    // object is declared after the application and so destroyed before it.
    return QTest::qExec(&test, argc, argv);
}

#include "FileDownloadServiceTest.moc"
