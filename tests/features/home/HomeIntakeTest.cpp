/*
 * Drives the home screen's intake object through a full application container and checks the
 * results it leaves in the library store. Inputs go in through handleSubmit, importFiles or
 * handleDeepLink; outcomes come back as signals, as a selection sheet that has to be confirmed or
 * closed, and as records in the library state. One server process serves the whole run, while
 * every test function and data row gets its own container, so faults and recorded requests are
 * cleared before each. Spies are attached before the action they watch, since a signal emitted
 * earlier would be missed.
 */
#include "ui/l10n/Strings.h"
#include "core/services/AuthService.h"
#include "features/home/FileSelection.h"
#include "features/home/HomeIntake.h"
#include "features/home/HomeNotifier.h"
#include "features/home/LocalImport.h"
#include "support/DevServer.h"
#include "support/TestAwait.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using TestAwait::await;

// The home screen's intake against the development back end: classification, direct addresses,
// codes with their sign-in steps, folder links, local imports and links of the program's scheme.
class HomeIntakeTest : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    // Made in init() and released in cleanup(), so it is null outside a test. The accessors below
    // dereference it without a check and may only be used while a test runs.
    std::unique_ptr<TestContainer> m_profile;

    // Looked up through the container on each call rather than kept, because restart() in the
    // loading test leaves the container with a home store that is not loaded yet.
    HomeIntake *intake() const { return (*m_profile)->homeIntake(); }
    HomeNotifier *library() const { return (*m_profile)->home(); }
    const AppStrings &texts() const { return (*m_profile)->strings()->table(); }

    // Gives the path back so that callers can append it to a list directly, or an empty string
    // when the file cannot be opened. Missing folders are made first, and the file is closed when
    // f goes out of scope, before the caller imports it.
    QString writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(bytes);
        return path;
    }
    // Signs the demo user in with a one-time code: an account of the back end, which may use codes.
    void signInWithCode()
    {
        // The steps must stay in this order: the one-time code is read from the server only after
        // the email check has finished, as an argument of the login call.
        AuthService *auth = (*m_profile)->authService();
        await(auth->checkEmail(u"demo@ciravo.test"_s));
        await(auth->login(u"demo@ciravo.test"_s, m_server.lastOtp(u"demo@ciravo.test"_s)));
    }

private Q_SLOTS:
    // When this check fails, Qt Test runs none of the test functions, so no test has to cope with
    // a server that is not there.
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }

    void init()
    {
        // The server outlives the single test. Without this, the 800 ms delay that one test adds
        // would slow down the same code in the tests after it.
        m_server.clearFaults();
        m_server.clearRequests();
        // Qt Test calls init() before every data row too, so a film added by one row is never
        // counted in the next.
        m_profile = std::make_unique<TestContainer>(m_server.settings());
        TestAwait::await(library()->initInBackground());
    }
    // Runs after a failed check as well, where the test function has returned early, so the
    // container is always gone before the next init().
    void cleanup() { m_profile.reset(); }

    void directAddresses_data()
    {
        // Each row gives the typed address and what must be left of it: the message, the number of
        // films, the series if one is made, and the stored form.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("films");
        QTest::addColumn<QString>("seriesPath"); // empty: no series
        QTest::addColumn<QString>("stored"); // the address as stored and requested; empty: as typed
        // The name shown is the last part of the address's path.
        QTest::newRow("film") << u"https://cdn.example.com/films/Movie.2020.mkv"_s << u"Added: Movie.2020.mkv"_s << 1
                              << QString() << QString();
        // The path itself ends in "download", so the name has to come from the query's path value.
        // The stored address stays whole, query included.
        QTest::newRow("path parameter") << u"https://idx.example.com/download?path=/films/Movie.2020.mkv"_s
                                        << u"Added: Movie.2020.mkv"_s << 1 << QString() << QString();
        // With neither a path nor a query to name it, the film falls back to video.mp4 and is
        // still added.
        QTest::newRow("no name at all") << u"https://idx.example.com/"_s << u"Added: video.mp4"_s << 1 << QString()
                                        << QString();
        // The S01E03 marker turns the file into an episode: no film is added, and the series is
        // keyed by "url:" and the text before the marker.
        QTest::newRow("episode") << u"https://cdn.example.com/Show.S01E03.mp4"_s << u"Added: Show.S01E03.mp4"_s << 0
                                 << u"url:Show"_s << QString();
        // A rejected address still reports once, with the extension as the reason, and adds
        // neither a record nor a recent entry.
        QTest::newRow("not a video") << u"https://cdn.example.com/notes.txt"_s << u"Unsupported format: .txt"_s << 0
                                     << QString() << QString();
        QTest::newRow("no extension") << u"https://cdn.example.com/stream"_s
                                      << u"Unsupported format: .https://cdn.example.com/stream"_s << 0 << QString()
                                      << QString();
        // Pasted as a browser's address bar or a file manager shows them.
        QTest::newRow("raw spaces") << u"https://cdn.example.com/films/Harbor Lights (2021) 1080p.mkv"_s
                                    << u"Added: Harbor Lights (2021) 1080p.mkv"_s << 1 << QString()
                                    << u"https://cdn.example.com/films/Harbor%20Lights%20(2021)%201080p.mkv"_s;
        // An address that is already encoded must pass through as it is; encoding it again would
        // turn %20 into %2520. Only the name in the message is decoded.
        QTest::newRow("spaces encoded") << u"https://cdn.example.com/films/Harbor%20Lights%20(2021)%201080p.mkv"_s
                                        << u"Added: Harbor Lights (2021) 1080p.mkv"_s << 1 << QString() << QString();
        // The query value is encoded as UTF-8, so ê becomes %C3%AA and the space %20, while the
        // slashes in it stay.
        QTest::newRow("raw letters and space in the path parameter")
            << u"https://idx.example.com/download?path=/Phim/Tên phim.mkv"_s << u"Added: Tên phim.mkv"_s << 1
            << QString() << u"https://idx.example.com/download?path=/Phim/T%C3%AAn%20phim.mkv"_s;
        // The percent sign is followed by a space, so it cannot start an escape and is encoded
        // itself: "100% Pure" becomes "100%25%20Pure". The message shows the name as typed.
        QTest::newRow("stray percent") << u"https://cdn.example.com/films/100% Pure.mkv"_s
                                       << u"Added: 100% Pure.mkv"_s << 1 << QString()
                                       << u"https://cdn.example.com/films/100%25%20Pure.mkv"_s;
        // The quotes become %22 and the angle brackets %3C and %3E in the stored address, while
        // the message keeps the readable characters.
        QTest::newRow("characters that should be escaped")
            << u"https://cdn.example.com/films/Film \"Cut\" <v2>.mkv"_s << u"Added: Film \"Cut\" <v2>.mkv"_s << 1
            << QString() << u"https://cdn.example.com/films/Film%20%22Cut%22%20%3Cv2%3E.mkv"_s;
        // A space before the marker separates the series name just as a dot does, so this gives
        // the same key, url:Show, as the dotted episode above.
        QTest::newRow("raw episode") << u"https://cdn.example.com/Show S01E04.mp4"_s << u"Added: Show S01E04.mp4"_s
                                     << 0 << u"url:Show"_s << u"https://cdn.example.com/Show%20S01E04.mp4"_s;
    }
    void directAddresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, message);
        QFETCH(int, films);
        QFETCH(QString, seriesPath);
        QFETCH(QString, stored);
        // An empty column means that the address is stored exactly as typed, which most of the
        // unencoded-free rows rely on.
        if (stored.isEmpty())
            stored = address;
        QSignalSpy messages(intake(), &HomeIntake::message);
        await(intake()->handleSubmit(address));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), message);
        QVERIFY(!intake()->isResolving());
        QCOMPARE(library()->state().movieFiles().size(), films);
        if (films == 1) {
            const MediaFile &f = library()->state().movieFiles().first();
            QCOMPARE(f.path, stored);
            // The id comes from the stored form, not the typed one. The rows "raw spaces" and
            // "spaces encoded" store the same address, so both ways of pasting it lead to the same
            // id.
            QCOMPARE(f.id, MediaGroup::idFromPath(stored));
            // Nothing is measured for an address, so its size stays 0, whereas an imported file
            // carries its real size.
            QCOMPARE(f.size, 0);
        }
        QCOMPARE(library()->state().tvGroups().size(), seriesPath.isEmpty() ? 0 : 1);
        if (!seriesPath.isEmpty()) {
            const MediaGroup &g = library()->state().tvGroups().first();
            QCOMPARE(g.folderPath, seriesPath);
            QCOMPARE(g.preloadedEpisodes->size(), 1);
            // The episode keeps the encoded address, as a film does; the series only has the
            // made-up url: key as its folder.
            QCOMPARE(g.preloadedEpisodes->first().path, stored);
            QCOMPARE(g.episodeCount, 1);
        }
        const bool added = films > 0 || !seriesPath.isEmpty();
        QCOMPARE(library()->state().recentEntries().size(), added ? 1 : 0);
        if (added) {
            // The recent entry holds the stored form of an address, so choosing it again leads to
            // the same record.
            QCOMPARE(library()->state().recentEntries().first().input, stored);
            QVERIFY(library()->state().recentEntries().first().isUrl);
        }
    }

    void localImportSortsFilmsAndSeries()
    {
        // The picked files lie outside the program's own folder, so the import has to copy them.
        const QString picked = m_profile->dataDir() + u"/picked/"_s;
        QStringList paths;
        // Each file holds its own name as content. That makes the contents differ and gives a.mkv
        // the 5 bytes checked below.
        for (const QString &name : {u"a.mkv"_s, u"Show.S01E01.mkv"_s, u"Show.S01E02.mkv"_s, u"notes.txt"_s})
            paths << writeFile(picked + name, name.toUtf8());
        QSignalSpy messages(intake(), &HomeIntake::message);
        await(intake()->importFiles(paths));
        QCOMPARE(messages.size(), 1);
        // The count covers single files, not records: one film and two episodes make 3, and
        // notes.txt is left out.
        QCOMPARE(messages.first().first().toString(), u"Added 3 movies"_s);
        const HomeState &s = library()->state();
        QCOMPARE(s.movieFiles().size(), 1);
        QCOMPARE(s.movieFiles().first().name, u"a.mkv"_s);
        // Records point to the copies in this folder and not to the files that were picked.
        const QString folder = m_profile->documentsDir() + u"/Ciravo"_s;
        QCOMPARE(s.movieFiles().first().path, folder + u"/a.mkv"_s);
        QCOMPARE(s.movieFiles().first().size, 5);
        QCOMPARE(s.tvGroups().size(), 1);
        QCOMPARE(s.tvGroups().first().name, u"Show"_s);
        // Series from imported files are keyed with "local:", those from addresses with "url:",
        // each followed by the show's name.
        QCOMPARE(s.tvGroups().first().folderPath, u"local:Show"_s);
        QCOMPARE(s.tvGroups().first().preloadedEpisodes->size(), 2);
        QVERIFY(!QFile::exists(folder + u"/notes.txt"_s));

        // The same files again: the same copies, the same ids, one record each.
        await(intake()->importFiles(paths));
        QCOMPARE(library()->state().movieFiles().size(), 1);
        QCOMPARE(library()->state().tvGroups().size(), 1);
        // Three files are the film and the two episodes. A second set of copies would make this 6.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 3);
    }

    void aDifferentFileOfTheSameNameIsKeptBeside()
    {
        // The two files share their name but not their content, so the second can neither reuse
        // the first copy nor replace it.
        const QString first = writeFile(m_profile->dataDir() + u"/one/a.mkv"_s, "first a");
        const QString second = writeFile(m_profile->dataDir() + u"/two/a.mkv"_s, "second a");
        await(intake()->importFiles({first}));
        await(intake()->importFiles({second}));
        const QList<MediaFile> files = library()->state().movieFiles();
        QCOMPARE(files.size(), 2);
        // The number goes before the extension, so the copy is still recognised as a video.
        QCOMPARE(files.at(1).name, u"a (2).mkv"_s);
        QVERIFY(files.at(0).id != files.at(1).id);
        // Reading the first copy back shows that the second import did not write over it.
        QFile kept(files.at(0).path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("first a"));
    }

    // Episodes of a show imported one pick after another join one series; an episode it holds
    // already is not added twice. The same for direct addresses.
    void episodesAddedLaterJoinTheirSeries_data()
    {
        // Each batch is finished before the next begins, so the later ones meet a series that
        // already exists.
        QTest::addColumn<QList<QStringList>>("batches"); // one import (or one address each) per batch
        QTest::addColumn<bool>("addresses");
        QTest::addColumn<QStringList>("episodes");       // of the one series afterwards, in order
        QTest::newRow("one by one") << QList<QStringList>{{u"Show.S01E01.mkv"_s}, {u"Show.S01E02.mkv"_s}} << false
                                    << QStringList{u"Show.S01E01.mkv"_s, u"Show.S01E02.mkv"_s};
        // The second batch overlaps the first in S01E02; only S01E03 may be appended, which gives
        // three episodes and not four.
        QTest::newRow("again with a new one")
            << QList<QStringList>{{u"Show.S01E01.mkv"_s, u"Show.S01E02.mkv"_s}, {u"Show.S01E02.mkv"_s, u"Show.S01E03.mkv"_s}}
            << false << QStringList{u"Show.S01E01.mkv"_s, u"Show.S01E02.mkv"_s, u"Show.S01E03.mkv"_s};
        QTest::newRow("the same one twice") << QList<QStringList>{{u"Show.S01E01.mkv"_s}, {u"Show.S01E01.mkv"_s}} << false
                                            << QStringList{u"Show.S01E01.mkv"_s};
        QTest::newRow("addresses") << QList<QStringList>{{u"Show.S01E03.mp4"_s}, {u"Show.S01E04.mp4"_s}} << true
                                   << QStringList{u"Show.S01E03.mp4"_s, u"Show.S01E04.mp4"_s};
    }
    void episodesAddedLaterJoinTheirSeries()
    {
        QFETCH(QList<QStringList>, batches);
        QFETCH(bool, addresses);
        QFETCH(QStringList, episodes);
        for (const QStringList &batch : batches) {
            if (addresses) {
                for (const QString &name : batch)
                    await(intake()->handleSubmit(u"https://cdn.example.com/tv/"_s + name));
            } else {
                QStringList paths;
                // A name that occurs in two batches is written again with the same bytes, so the
                // later import meets an identical file.
                for (const QString &name : batch)
                    paths << writeFile(m_profile->dataDir() + u"/picked/"_s + name, name.toUtf8());
                await(intake()->importFiles(paths));
            }
        }
        const QList<MediaGroup> groups = library()->state().tvGroups();
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups.first().name, u"Show"_s);
        QStringList names;
        // An unset episode list becomes an empty one here, so the comparison below fails with a
        // message instead of reading an empty optional.
        for (const MediaFile &f : groups.first().preloadedEpisodes.value_or(QList<MediaFile>()))
            names << f.name;
        QCOMPARE(names, episodes);
        // The separate counter has to follow the list each time an episode joins, and must not
        // grow for a repeated one.
        QCOMPARE(groups.first().episodeCount, episodes.size());
        QVERIFY(library()->state().movieFiles().isEmpty());
    }

    void importReports_data()
    {
        QTest::addColumn<QStringList>("names"); // files that exist; "missing:" ones do not
        QTest::addColumn<QString>("message");   // empty: no report
        // A missing file and an unsupported one lead to the same report, because in both cases
        // nothing was added.
        QTest::newRow("every copy fails") << QStringList{u"missing:x.mkv"_s} << u"Could not add any files"_s;
        QTest::newRow("only other files") << QStringList{u"notes.txt"_s} << u"Could not add any files"_s;
        // An empty choice, such as a cancelled file dialog, is no failure and stays silent.
        QTest::newRow("nothing chosen") << QStringList{} << QString();
        // One failing file does not stop the others, and the count names only the file that was
        // added.
        QTest::newRow("one fails, one works") << QStringList{u"missing:x.mkv"_s, u"y.mp4"_s} << u"Added 1 movies"_s;
    }
    void importReports()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, message);
        QStringList paths;
        for (const QString &name : names) {
            // The prefix is eight characters long, so mid(8) leaves "x.mkv". The folder "gone" is
            // not created, so the copy has no source.
            if (name.startsWith(u"missing:"))
                paths << m_profile->dataDir() + u"/gone/"_s + name.mid(8);
            else
                paths << writeFile(m_profile->dataDir() + u"/p/"_s + name, "v");
        }
        QSignalSpy messages(intake(), &HomeIntake::message);
        await(intake()->importFiles(paths));
        QCOMPARE(messages.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QCOMPARE(messages.first().first().toString(), message);
    }

    void unknownCodeIsReported()
    {
        // Without a session the code would end in a sign-in request, and no message about the code
        // would come.
        signInWithCode();
        QSignalSpy messages(intake(), &HomeIntake::message);
        await(intake()->handleSubmit(u"NOSUCHCODE"_s));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), texts().invalidCode);
        QVERIFY(!intake()->isResolving());
    }

    void aCodeWithoutSignInAsksForItAndCancellingAddsNothing()
    {
        QSignalSpy signIn(intake(), &HomeIntake::signInRequested);
        QSignalSpy sheets(intake(), &HomeIntake::fileSelectionOpened);
        await(intake()->handleSubmit(u"QH2024"_s));
        QCOMPARE(signIn.size(), 1);
        // Asking for the sign-in ends the resolving state, so the input is free again while the
        // request is open.
        QVERIFY(!intake()->isResolving());
        intake()->signInCancelled();
        QCOMPARE(sheets.size(), 0);
        QVERIFY(library()->state().tvGroups().isEmpty());
    }

    void aSecondInputWhileResolvingIsIgnored()
    {
        // The delay holds the first code in its request long enough for the two inputs after it to
        // arrive while it is being resolved.
        m_server.addFault({{"path", "/backend/meta/QH2024"}, {"delayMs", 800}});
        QSignalSpy signIn(intake(), &HomeIntake::signInRequested);
        QSignalSpy messages(intake(), &HomeIntake::message);
        // The task is kept and not awaited: it runs up to its first wait inside the call, which is
        // why isResolving() is already true on the next line.
        auto first = intake()->handleSubmit(u"QH2024"_s);
        QVERIFY(intake()->isResolving());
        await(intake()->handleSubmit(u"NL2019"_s));
        await(intake()->handleSubmit(u"https://cdn.example.com/a.mp4"_s));
        await(std::move(first));
        QVERIFY(!intake()->isResolving());
        // Only the first input had an outcome (nobody is signed in: the sign-in sheet).
        QCOMPARE(signIn.size(), 1);
        // Had the address been accepted, it would have reported "Added: a.mp4" here and left a
        // film in the library.
        QCOMPARE(messages.size(), 0);
        QVERIFY(library()->state().movieFiles().isEmpty());
    }

    void aSignedInCodeOpensTheSheetAndAddsThePost()
    {
        signInWithCode();
        // The sign-in above went through the service directly, so the intake is told to read the
        // state again, and the result is waited for.
        intake()->refreshLoginState();
        QTRY_VERIFY(intake()->isLoggedIn());
        // A QPointer turns null when the sheet is destroyed, so a check after that fails instead
        // of reading freed memory.
        QPointer<FileSelection> sheet;
        connect(intake(), &HomeIntake::fileSelectionOpened, this, [&sheet](FileSelection *s) { sheet = s; });
        // The leading space is deliberate: the code must still be found, while the recent entry
        // below keeps the text as typed. The task cannot be awaited yet, because it does not end
        // before the sheet is confirmed.
        auto running = intake()->handleSubmit(u" QH2024"_s);
        QTRY_VERIFY_WITH_TIMEOUT(sheet, 10000);
        QVERIFY(intake()->isResolving());
        QVERIFY(sheet->codeMode());
        QCOMPARE(sheet->title(), u"The Quiet Harbor"_s);
        QVERIFY(sheet->totalTopLevel() > 0);
        QVERIFY(sheet->allSelected());
        // Its folders open by themselves; once their pages are in, everything found is chosen.
        QTRY_VERIFY_WITH_TIMEOUT(sheet->rowCount() > 0 && sheet->totalSelected() >= sheet->totalTopLevel() - 1, 10000);
        // Gives late pages time to arrive, so that the number read next is still the number that
        // gets confirmed.
        QTest::qWait(300);
        const int chosen = sheet->totalSelected();
        // The sheet is confirmed first and the submit awaited second; the other way round the test
        // would wait for a sheet that nobody answers.
        await(sheet->confirmAndWait());
        await(std::move(running));
        QVERIFY(!intake()->isResolving());
        const QList<MediaGroup> groups = library()->state().tvGroups();
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups.first().sourceCode, std::optional(u"QH2024"_s));
        QCOMPARE(groups.first().name, u"The Quiet Harbor"_s);
        QCOMPARE(groups.first().preloadedEpisodes->size(), chosen);
        QCOMPARE(groups.first().coverPath, std::optional(u"/quiet-harbor-poster.jpg"_s));
        QVERIFY(!groups.first().isMovie);
        QCOMPARE(library()->state().recentEntries().first().input, u" QH2024"_s);
        QCOMPARE(library()->state().recentEntries().first().title, std::optional(u"The Quiet Harbor"_s));
    }

    void aFolderLinkOpensTheSheetInFolderMode()
    {
        const QString link = u"https://drive.google.com/drive/folders/1TidewaterDemoFolderS01aaaaaaaaa"_s;
        QPointer<FileSelection> sheet;
        connect(intake(), &HomeIntake::fileSelectionOpened, this, [&sheet](FileSelection *s) { sheet = s; });
        auto running = intake()->handleSubmit(link);
        QTRY_VERIFY_WITH_TIMEOUT(sheet, 10000);
        QVERIFY(!sheet->codeMode());
        QCOMPARE(sheet->title(), u"Google Drive"_s);
        // The recent entry is written when the sheet opens, so it is there before anything has
        // been chosen.
        QCOMPARE(library()->state().recentEntries().first().title, std::optional(u"Google Drive"_s));
        // Closing is the other way to let the waiting submit finish, this time without adding
        // anything.
        sheet->close();
        await(std::move(running));
        QVERIFY(!intake()->isResolving());
        QVERIFY(library()->state().movieFiles().isEmpty()); // closing adds nothing
    }

    void aFolderThatIsNotSharedIsReported()
    {
        QSignalSpy messages(intake(), &HomeIntake::message);
        await(intake()->handleSubmit(u"https://drive.google.com/drive/folders/1PrivateDemoFolderNotShared00000"_s));
        QCOMPARE(messages.size(), 1);
        // Only the presence of a text is checked, not its wording.
        QVERIFY(!messages.first().first().toString().isEmpty());
        QVERIFY(!intake()->isResolving());
    }

    void theLibraryLoadsBesideTheWindowAndKeepsWhatCameMeanwhile()
    {
        await(intake()->handleSubmit(u"https://cdn.example.com/Saved.2019.mkv"_s));
        // Writes the delayed save now, so that the restarted store has a record to load.
        library()->saveBeforeExit();
        m_profile->restart();
        QVERIFY(!library()->isInitialized());
        // Showing the screen is what starts the loading here; the test does not call
        // initInBackground() itself.
        intake()->screenShown();
        QVERIFY(library()->state().isLoading()); // the records are parsed on a worker thread
        await(intake()->handleSubmit(u"https://cdn.example.com/Meanwhile.2020.mkv"_s));
        QTRY_VERIFY(!library()->state().isLoading());
        QStringList names;
        for (const MediaFile &f : library()->state().movieFiles())
            names << f.name;
        // The stored film comes first and the one added during loading after it: the loaded list
        // must neither replace it nor be replaced by it.
        QCOMPARE(names, (QStringList{u"Saved.2019.mkv"_s, u"Meanwhile.2020.mkv"_s}));
    }

    void linksWaitForTheScreenThenSubmitTheirCode()
    {
        // Signed in first, so that the code's outcome is a message that can be counted and not a
        // sign-in request.
        signInWithCode();
        QSignalSpy messages(intake(), &HomeIntake::message);
        intake()->handleDeepLink(u"ciravo://NOSUCHCODE"_s);
        // Leaves time for a link submitted too early to show up as a message.
        QTest::qWait(200);
        QCOMPARE(messages.size(), 0); // the home screen is not shown yet
        intake()->screenShown();
        // The link was kept while the screen was missing and is submitted once, without a second
        // call.
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), texts().invalidCode);
        intake()->handleDeepLink(u"https://example.com/x"_s); // another scheme: nothing
        QTest::qWait(100);
        QCOMPARE(messages.size(), 1);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output
// has to be included after it.
QTEST_MAIN(HomeIntakeTest)
#include "HomeIntakeTest.moc"
