// ciravo download / downloads list / downloads delete against the development back end: done by the
// command itself when no window runs, by the running window of the data dir when one does.

#include "TestPaths.h"
#include "app/DeepLinkIntake.h"
#include "app/cli/WindowCommands.h"
#include "core/models/MediaGroup.h"
#include "core/services/FileDownloadService.h"
#include "core/storage/PreferencesStore.h"
#include "features/home/HomeNotifier.h"
#include "core/library/LibraryStorage.h"
#include "support/TestAwait.h"
#include "support/DevServer.h"
#include "support/OfflineCopies.h"
#include "support/TestSupport.h"

#include <algorithm>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString kMoviePath = QStringLiteral("/Movies/Northern.Lights.2019/Northern.Lights.2019.1080p.BluRay.x264.mkv");

// What one run of the command left behind. An exitCode still at -1 means the run did not finish in
// time, and matches none of the codes expected below.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Builds the library's entry for a film from its path alone: the id is derived from the path, and
// the name is what follows the last slash, here "Northern.Lights.2019.1080p.BluRay.x264.mkv".
MediaFile indexFilm(const QString &path)
{
    MediaFile file;
    file.path = path;
    file.id = MediaGroup::idFromPath(path);
    file.name = path.section(QLatin1Char('/'), -1);
    file.serverKey = QStringLiteral("hn1");
    file.format = FileFormat::mkv;
    file.addedAt = QDateTime::fromSecsSinceEpoch(1700000000);
    return file;
}

QByteArray sha256Of(const QString &path)
{
    QFile file(path);
    // An unreadable file gives a text with its path instead of a hash. Two missing files at
    // different paths therefore still compare unequal, and the failure names the one at fault.
    if (!file.open(QIODevice::ReadOnly))
        return "missing: " + path.toUtf8();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

} // namespace

// One development server lives through all the tests, while the profile is made anew for each. The
// command runs as a separate process and shares with this one only the data dir, the config file
// and, in the window test, the socket.
class DownloadCommandTest : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    std::unique_ptr<TestContainer> m_profile;
    QString m_config;
    const MediaFile m_film = indexFilm(kMoviePath);

    // Runs the program's command line on the profile's data dir with the event loop running (so
    // that a window of this process can answer it). Its output is not a terminal.
    Run ciravo(const QStringList &args)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CIRAVO_DOCUMENTS_DIR"), m_profile->documentsDir());
        process.setProcessEnvironment(env);
        // Made before the start so the signal cannot be missed. Its wait() turns this thread's
        // event loop; process.waitForFinished() would block it, and a command waiting for this
        // process's window would get no answer.
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(QStringLiteral(CIRAVO_BIN_DIR "/ciravo"),
                      QStringList{"--data-dir", m_profile->dataDir(), "--config", m_config} + args);
        // After 60 seconds the default Run is returned, with exit code -1; the process, if still
        // running, is killed when its QProcess is destroyed.
        if (!finished.wait(60000))
            return {};
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // The copy is named after the film's id, not after its file name on the server.
    QString copyPath() const { return (*m_profile)->downloadDir() + "/" + m_film.id + ".mkv"; }
    // The file the server's film comes from, against which the downloaded copy is compared.
    QString source() const { return DevServerProcess::mediaDir() + "/index/hn1" + kMoviePath; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        // The command is another process, so the server's settings reach it as a file, passed with
        // --config on each run.
        m_config = m_server.dataDir() + "/settings.json";
        QFile config(m_config);
        QVERIFY(config.open(QIODevice::WriteOnly));
        // The local QFile closes at the end of this function, which flushes the text before any
        // command reads it.
        config.write(QJsonDocument(m_server.configOverlay()).toJson());
    }

    void init()
    {
        // The server outlives each test, so a fault such as the 403 below would otherwise still
        // act in the next one.
        m_server.clearFaults();
        m_server.clearRequests();
        // Puts the film in the saved library, where the command looks its id up.
        m_profile = std::make_unique<TestContainer>(m_server.settings());
        (*m_profile)->preferences()->setStringList(LibraryStorage::kSavedMovieFiles, {m_film.toJsonString()});
        m_profile->restart(); // on disk for the command; this process keeps no window open
    }

    void cleanup() { m_profile.reset(); }

    void withoutAWindowTheCommandDownloadsItself()
    {
        // One known and one unknown id: the failure of one must not keep the other from being
        // downloaded, yet it decides the exit code.
        const Run run = ciravo({"download", m_film.id, "no-such-film"});
        QCOMPARE(run.exitCode, 1); // one of the two failed
        QVERIFY2(run.out.contains(m_film.id + " downloaded to " + copyPath() + "\n"), qPrintable(run.out));
        QVERIFY2(run.out.contains(m_film.id + " 100%\n") || run.out.contains(m_film.id + " 90%\n"), qPrintable(run.out));
        QVERIFY2(!run.out.contains('\r'), "no bar when the output is not a terminal");
        QCOMPARE(run.err, QStringLiteral("no-such-film failed: no film with this id in the library\n"));
        QCOMPARE(sha256Of(copyPath()), sha256Of(source()));

        const Run listed = ciravo({"downloads", "list"});
        QCOMPARE(listed.exitCode, 0);
        const QStringList lines = listed.out.split('\n', Qt::SkipEmptyParts);
        // The list prints one JSON object per line for each copy.
        QCOMPARE(lines.size(), 1);
        const QJsonObject copy = QJsonDocument::fromJson(lines.at(0).toUtf8()).object();
        QCOMPARE(copy.value("id").toString(), m_film.id);
        QCOMPARE(copy.value("path").toString(), copyPath());
        // JSON numbers are read as doubles, which hold whole numbers exactly up to 2^53, so
        // casting back to qint64 loses nothing for a file of this size.
        QCOMPARE(qint64(copy.value("size").toDouble()), QFileInfo(source()).size());

        // "meta_" + id names no copy, though the film's record key begins that way.
        const Run other = ciravo({"downloads", "delete", "meta_" + m_film.id});
        QCOMPARE(other.exitCode, 1);
        QVERIFY2(other.err.contains("no offline copy"), qPrintable(other.err));
        QVERIFY(QFile::exists(copyPath()));
        // A refused delete must leave both the file and its record as they were, so the list is
        // compared whole with the earlier one.
        QCOMPARE(ciravo({"downloads", "list"}).out, listed.out);

        const Run deleted = ciravo({"downloads", "delete", m_film.id});
        QCOMPARE(deleted.exitCode, 0);
        QVERIFY(!QFile::exists(copyPath()));
        // With no copies left the list prints nothing at all, not even an empty line.
        QCOMPARE(ciravo({"downloads", "list"}).out, QString());
        // Deleting twice is an error the second time, not a silent success.
        const Run again = ciravo({"downloads", "delete", m_film.id});
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.err.contains("no offline copy"), qPrintable(again.err));
    }

    void aFailedDownloadSaysWhyAndExitsNonZero()
    {
        m_server.addFault({{"path", "/files/"}, {"status", 403}});
        const Run run = ciravo({"download", m_film.id});
        QCOMPARE(run.exitCode, 1);
        // The toolkit may write a warning of its own to the error output; our line is one of its lines.
        const QStringList lines = run.err.split(QLatin1Char('\n'));
        const bool reported = std::any_of(lines.cbegin(), lines.cend(), [this](const QString &line) {
            // The line is made of the id, the program's Vietnamese message for a failed download,
            // and the cause with the server's status.
            return line.startsWith(m_film.id + " failed: Tải thất bại: The server answered with status 403");
        });
        QVERIFY2(reported, qPrintable(run.err));
        // A failed download must leave nothing under the copy's final name.
        QVERIFY(!QFile::exists(copyPath()));
    }

    void withAWindowTheWindowDoesTheWork()
    {
        // The "window": this process listens on the data dir's socket and answers as the program does.
        DeepLinkIntake *links = (*m_profile)->deepLinks();
        // False means that no other window answered, so this process now listens itself. The
        // handler is set next, before the first command is started.
        QVERIFY(!links->handOverOrListen({}));
        links->setReportingCommandHandler(windowCommandHandler(*m_profile->get()));
        HomeNotifier *home = (*m_profile)->home();
        TestAwait::await(home->initInBackground());
        // Emitted by this process's own service, so the count of 1 below shows that the download
        // ran here and not in the command's process.
        QSignalSpy changed((*m_profile)->fileDownloadService(), &FileDownloadService::downloadsChanged);

        const Run run = ciravo({"download", m_film.id});
        QCOMPARE(run.exitCode, 0);
        // Only the end is compared, because progress lines may come before it.
        QVERIFY2(run.out.endsWith(m_film.id + " downloaded to " + copyPath() + "\n"), qPrintable(run.out));
        QCOMPARE(changed.size(), 1);
        // The window's own store has the copy.
        const auto row = OfflineCopies::row(m_profile->get(), m_film.id);
        QVERIFY(row);
        // The stored path is optional; comparing it with an optional makes a missing path fail the
        // test instead of being dereferenced.
        QCOMPARE(row->path, std::optional<QString>(copyPath()));

        const Run listed = ciravo({"downloads", "list"});
        QCOMPARE(listed.exitCode, 0);
        // The whole output is parsed as one document, so a second line would break the parse and
        // give an empty path.
        QCOMPARE(QJsonDocument::fromJson(listed.out.trimmed().toUtf8()).object().value("path").toString(), copyPath());

        QCOMPARE(ciravo({"downloads", "delete", m_film.id}).exitCode, 0);
        // Deleting has to clear the store's keys as well as the file, or the window would still
        // count the copy.
        QVERIFY(!OfflineCopies::hasKeys(m_profile->get(), m_film.id));
        QVERIFY(!QFile::exists(copyPath()));
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("download alone") << QStringList{"download"};
        QTest::newRow("downloads alone") << QStringList{"downloads"};
        QTest::newRow("unknown") << QStringList{"downloads", "purge"};
        QTest::newRow("delete without id") << QStringList{"downloads", "delete"};
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        const Run run = ciravo(args);
        // Wrong usage exits with 2, apart from the 1 of a command that was understood but failed.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.startsWith("Usage: ciravo download"), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(DownloadCommandTest)
#include "DownloadCommandTest.moc"
