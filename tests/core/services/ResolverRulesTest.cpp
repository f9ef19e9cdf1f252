// The rules of the resolver that need no server: folder links, records built from listed entries,
// the order of episodes and the joining of sub-folder listings.

#include "core/config/AppSettings.h"
#include "core/net/ApiExceptions.h"
#include "core/services/FolderExpansion.h"
#include "core/services/FolderLinks.h"
#include "core/services/SourceRecords.h"
#include "support/TestAwait.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QCoroTimer>
#include <QCryptographicHash>
#include <QTimer>

using TestAwait::await;

namespace {

// QJsonDocument::fromJson reports bad text by returning a null document, whose object() is empty.
// A typing slip in a test's JSON therefore looks like an item with no fields instead of stopping
// the test.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Sorting and joining are judged by name alone, so the other fields keep their defaults. The path
// is derived from the name to keep different files apart.
MediaFile named(const QString &name)
{
    MediaFile f;
    f.name = name;
    f.path = "/x/" + name;
    return f;
}

// Keeps order and duplicates, so comparing the result with a QStringList checks the sequence and
// the count as well as the names.
QStringList namesOf(const QList<MediaFile> &files)
{
    QStringList names;
    for (const MediaFile &f : files)
        names << f.name;
    return names;
}

// A listing that answers after `ms` milliseconds, or fails then.
QCoro::Task<QList<MediaFile>> listingAfter(int ms, QStringList names, bool fails, QStringList *finished)
{
    // The parameters taken by value and this timer live in the coroutine frame, so they survive
    // the wait. `finished` is a bare pointer, so the caller's list must outlive the task. A QCoro
    // task starts running when it is called, so the delay counts from the call and not from the
    // moment the task is awaited.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
    // Recorded before the possible throw, so a failing listing counts as finished too. value(0)
    // gives an empty string for an empty list, where at(0) would be out of range.
    finished->append(names.value(0));
    if (fails)
        throw ApiException(500, "listing of " + names.value(0) + " failed");
    QList<MediaFile> files;
    for (const QString &n : names)
        files << named(n);
    co_return files;
}

} // namespace

// Qt Test runs each method ending in _data before the test of the same name and then calls the
// test once for each row. QFETCH finds a column by its text and type at run time, so a renamed
// column must be changed in both methods. One object serves all tests, so m_settings has to stay
// at its defaults.
class ResolverRulesTest : public QObject {
    Q_OBJECT

    AppSettings m_settings = AppSettings::defaults();

private Q_SLOTS:
    void folderLinks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host"); // gdrive, onedrive, fshare or "" for none
        QTest::newRow("drive folders") << "https://drive.google.com/drive/folders/1AbC_d-9?usp=sharing" << "gdrive";
        QTest::newRow("drive open id") << "https://drive.google.com/open?id=1AbC" << "gdrive";
        QTest::newRow("drive mobile") << "https://drive.google.com/drive/mobile/folders/1AbC" << "gdrive";
        // The account segment "u/0" between "drive" and "folders" is enough to make this an
        // unrecognised link, while "mobile" in the same position is accepted.
        QTest::newRow("drive user folder") << "https://drive.google.com/drive/u/0/folders/1AbC" << "";
        QTest::newRow("drive file") << "https://drive.google.com/file/d/1AbC/view" << "";
        QTest::newRow("onedrive short") << "https://1drv.ms/f/s!AqDemo" << "onedrive";
        QTest::newRow("onedrive web") << "https://onedrive.live.com/?id=ABC" << "onedrive";
        QTest::newRow("sharepoint") << "https://contoso-my.sharepoint.com/:f:/g/personal/x" << "onedrive";
        QTest::newRow("fshare folder") << "https://www.fshare.vn/folder/SALTMARSH22" << "fshare";
        QTest::newRow("fshare file") << "https://www.fshare.vn/file/ABC" << "";
        QTest::newRow("other") << "https://example.com/folder/x" << "";
        QTest::newRow("code") << "QH2024" << "";
    }
    void folderLinks()
    {
        QFETCH(QString, url);
        QFETCH(QString, host);
        const FolderLinks links(m_settings);
        // Every row asks all three hosts, so a link claimed by two of them fails as surely as one
        // claimed by none. The combined isFolderLink must agree with the three.
        QCOMPARE(links.isGoogleDriveFolder(url), host == "gdrive");
        QCOMPARE(links.isOneDriveFolder(url), host == "onedrive");
        QCOMPARE(links.isFshareFolder(url), host == "fshare");
        QCOMPARE(links.isFolderLink(url), !host.isEmpty());
    }

    // The host names are settings: another deployment recognises other hosts.
    void folderLinkHostsAreSettings()
    {
        // Changes a copy, because the other tests read m_settings.
        AppSettings other = m_settings;
        other.googleDriveWebHost = "drive.example.test";
        other.fshareDomain = "files.example.test";
        const FolderLinks links(other);
        QVERIFY(links.isGoogleDriveFolder("https://drive.example.test/drive/folders/1A"));
        QVERIFY(!links.isGoogleDriveFolder("https://drive.google.com/drive/folders/1A"));
        QVERIFY(links.isFshareFolder("https://files.example.test/folder/X"));
    }

    void driveAndFshareIds_data()
    {
        QTest::addColumn<QString>("url");
        // The dash stands for std::nullopt, which keeps "no id" distinct from an id that is
        // present but empty: a parser returning an empty string for "/folders/" would fail its
        // row.
        QTest::addColumn<QString>("driveId"); // "-" for none
        QTest::addColumn<QString>("fshareCode");
        QTest::newRow("folders path") << "https://drive.google.com/drive/folders/1A-b_C?usp=sharing" << "1A-b_C" << "-";
        QTest::newRow("folders wins over id") << "https://drive.google.com/drive/folders/F1?id=I2" << "F1" << "-";
        QTest::newRow("id key") << "https://drive.google.com/open?id=I2&x=1" << "I2" << "-";
        QTest::newRow("id after another key") << "https://drive.google.com/open?usp=x&id=I3" << "I3" << "-";
        // A plain search for "id=" would find I4 inside "uid=I4". The key has to begin right after
        // "?" or "&", as in the two rows above.
        QTest::newRow("key ending in id") << "https://drive.google.com/open?uid=I4" << "-" << "-";
        QTest::newRow("nothing after folders") << "https://drive.google.com/drive/folders/" << "-" << "-";
        QTest::newRow("fshare") << "https://www.fshare.vn/folder/SALT_22-x?token=1" << "-" << "SALT_22-x";
        QTest::newRow("fshare without code") << "https://www.fshare.vn/folder/" << "-" << "-";
    }
    void driveAndFshareIds()
    {
        QFETCH(QString, url);
        QFETCH(QString, driveId);
        QFETCH(QString, fshareCode);
        const auto some = [](const QString &v) { return v == "-" ? std::nullopt : std::optional<QString>(v); };
        // The link chooses the parser, so the dash in the other column of a row is never compared.
        if (url.contains("drive.google.com"))
            QCOMPARE(FolderLinks::parseGoogleDriveFolderId(url), some(driveId));
        else
            QCOMPARE(FolderLinks::parseFshareFolderCode(url), some(fshareCode));
    }

    void shareTokens_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("token");
        // Base64 of these links holds "+", "/" and "=" padding: all replaced or removed.
        QTest::newRow("demo share") << "https://1drv.ms/f/s!AqDemoCopperValley01"
                                    << "u!aHR0cHM6Ly8xZHJ2Lm1zL2YvcyFBcURlbW9Db3BwZXJWYWxsZXkwMQ";
        // Plain Base64 of these four bytes is "Pz4/Pg==". The slash becomes "_" and both padding
        // signs go, which leaves "Pz4_Pg" after the "u!" prefix.
        QTest::newRow("plus and slash") << "?>?>" << "u!Pz4_Pg";
        QTest::newRow("padding") << "a" << "u!YQ";
        // The last letter is the three UTF-8 bytes E1 BA BF, in Base64 "4bq/", hence the ending
        // "4bq_". Encoding it as Latin-1 would lose the letter.
        QTest::newRow("unicode") << "https://1drv.ms/f/phim hay ế" << "u!aHR0cHM6Ly8xZHJ2Lm1zL2YvcGhpbSBoYXkg4bq_";
    }
    void shareTokens()
    {
        QFETCH(QString, url);
        QFETCH(QString, token);
        const QString encoded = FolderLinks::encodeShareUrl(url);
        QCOMPARE(encoded, token);
        QVERIFY(!encoded.contains('+') && !encoded.contains('/') && !encoded.contains('='));
        // mid(2) drops "u!". Decoding back to the same link shows that the replaced characters and
        // the missing padding lose nothing.
        QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(encoded.mid(2).toLatin1(), QByteArray::Base64UrlEncoding)), url);
    }

    void entryFilter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("keptByName");
        QTest::addColumn<bool>("keptWithId");
        QTest::newRow("plain") << "a.mkv" << "1" << true << true;
        QTest::newRow("hidden") << ".hidden.mkv" << "1" << false << false;
        QTest::newRow("empty name") << "" << "1" << false << false;
        // The one row where the two rules differ: the name passes, but an entry without an id is
        // still refused by keeps.
        QTest::newRow("no id") << "a.mkv" << "" << true << false;
        QTest::newRow("dot inside") << "a..b.mkv" << "1" << true << true;
    }
    void entryFilter()
    {
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(bool, keptByName);
        QFETCH(bool, keptWithId);
        QCOMPARE(SourceRecords::keepsName(name), keptByName);
        QCOMPARE(SourceRecords::keeps(name, id), keptWithId);
    }

    void sizes_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<qint64>("size");
        QTest::newRow("integer") << QByteArray(R"({"size":734003200})") << qint64(734003200);
        // 5368709120 is 5 × 2^30. Cut to 32 bits it would become 1073741824, so the size has to
        // stay a qint64 all the way.
        QTest::newRow("beyond 32 bits") << QByteArray(R"({"size":5368709120})") << qint64(5368709120);
        QTest::newRow("text 123") << QByteArray(R"({"size":"123"})") << qint64(123);
        QTest::newRow("text 12.5") << QByteArray(R"({"size":"12.5"})") << qint64(0);
        // A fraction gives 0 and is not rounded to 12, whether it comes as a number or as text.
        QTest::newRow("number 12.5") << QByteArray(R"({"size":12.5})") << qint64(0);
        QTest::newRow("text word") << QByteArray(R"({"size":"big"})") << qint64(0);
        QTest::newRow("missing") << QByteArray(R"({})") << qint64(0);
        QTest::newRow("null") << QByteArray(R"({"size":null})") << qint64(0);
    }
    void sizes()
    {
        QFETCH(QByteArray, item);
        QFETCH(qint64, size);
        QCOMPARE(SourceRecords::sizeOf(object(item)), size);
    }

    // A numeric id has to come back as its digits. QString compares null and empty as equal, so
    // for the null, object and missing fields either result passes.
    void textFields()
    {
        const QJsonObject item = object(R"({"name":"a.mkv","id":12345,"n":null,"o":{}})");
        QCOMPARE(SourceRecords::textOf(item, QLatin1String("name")), QStringLiteral("a.mkv"));
        QCOMPARE(SourceRecords::textOf(item, QLatin1String("id")), QStringLiteral("12345"));
        QCOMPARE(SourceRecords::textOf(item, QLatin1String("n")), QString());
        QCOMPARE(SourceRecords::textOf(item, QLatin1String("o")), QString());
        QCOMPARE(SourceRecords::textOf(item, QLatin1String("missing")), QString());
    }

    void filesAndGroupsBuilt()
    {
        // The 250 milliseconds are there so that a time cut to whole seconds on its way into
        // addedAt would show.
        const QDateTime built(QDate(2024, 5, 1), QTime(20, 15, 3, 250));
        const auto file = SourceRecords::videoFile("Show.S01E02.MKV", "/Series/Show/Show.S01E02.MKV", 42, built, QString("hn1"));
        QVERIFY(file);
        // The hash is computed here independently of MediaGroup::idFromPath, which pins the id to
        // the lower-case hex SHA-1 of the path. The name plays no part in it.
        QCOMPARE(file->id, QString::fromLatin1(QCryptographicHash::hash("/Series/Show/Show.S01E02.MKV",
                                                                          QCryptographicHash::Sha1).toHex()));
        QCOMPARE(file->name, QStringLiteral("Show.S01E02.MKV"));
        QCOMPARE(file->format, FileFormat::mkv);
        QCOMPARE(file->category, FileCategory::movie);
        QCOMPARE(file->size, 42);
        QCOMPARE(file->serverKey, std::optional<QString>("hn1"));
        QCOMPARE(file->addedAt, built);
        QVERIFY(!file->title && !file->coverPath && !file->duration && !file->sourceCode);
        QCOMPARE(SourceRecords::videoFile("a.mp4", "p", 0, built)->serverKey, std::nullopt);
        QVERIFY(!SourceRecords::videoFile("notes.txt", "/n/notes.txt", 1, built));
        // What follows the last dot here is "S01E09", which is no video extension, so an episode
        // name alone does not make a file.
        QVERIFY(!SourceRecords::videoFile("Show.S01E09", "/n/Show.S01E09", 1, built));

        const MediaGroup group = SourceRecords::folderGroup("Extras", "/Series/Show/Extras", "hn1", built, 2);
        QCOMPARE(group.id, MediaGroup::idFromPath("/Series/Show/Extras"));
        QCOMPARE(group.serverKey, QStringLiteral("hn1"));
        QCOMPARE(group.episodeCount, std::optional<int>(2));
        QCOMPARE(group.addedAt, built);
        QVERIFY(!group.isMovie && group.genre.isEmpty() && group.artist.isEmpty());
        QCOMPARE(group.preloadedEpisodes, std::nullopt);
    }

    void episodesSortByLowerCaseName()
    {
        // "b.mkv" stands first and "B.mkv" last, so a sort that is not stable can show. Digits
        // compare as characters: "a10" precedes "A2" because "1" is below "2".
        QList<MediaFile> files{named("b.mkv"), named("Zeta.mkv"), named("a10.mkv"), named("A2.mkv"),
                               named("_x.mkv"), named("ế.mkv"), named("e.mkv"), named("B.mkv")};
        SourceRecords::sortByName(files);
        // Code units of the lower-cased names: "_" (0x5F) before letters, "ế" after ASCII; equal
        // lower-case names keep their order.
        QCOMPARE(namesOf(files), (QStringList{"_x.mkv", "a10.mkv", "A2.mkv", "b.mkv", "B.mkv", "e.mkv", "Zeta.mkv", "ế.mkv"}));
    }

    // Listings run at the same time; files come in the order given, whatever order they end in.
    void joinKeepsTheGivenOrder()
    {
        QStringList finished;
        std::vector<QCoro::Task<QList<MediaFile>>> listings;
        listings.push_back(listingAfter(60, {"slow-1", "slow-2"}, false, &finished));
        listings.push_back(listingAfter(1, {"fast"}, false, &finished));
        listings.push_back(listingAfter(30, {}, false, &finished));
        // Tasks can only be moved, hence the std::vector and the std::move. The listings end as
        // "fast" at 1 ms, the empty one at 30 and "slow-1" at 60, yet the files follow the order
        // of the vector. The empty listing adds nothing and leaves no gap.
        const QList<MediaFile> files = await(FolderExpansion::joinInOrder(std::move(listings)));
        QCOMPARE(namesOf(files), (QStringList{"slow-1", "slow-2", "fast"}));
        QCOMPARE(finished.first(), QStringLiteral("fast")); // the second listing did not wait for the first
    }

    // A failure ends the whole expansion, with the first failure in listing order, once all ended.
    void joinFailsWithTheFirstFailure()
    {
        // "third" fails at 5 ms and "second" only at 40, yet "second" is reported because it comes
        // earlier in the vector.
        QStringList finished;
        std::vector<QCoro::Task<QList<MediaFile>>> listings;
        listings.push_back(listingAfter(1, {"ok"}, false, &finished));
        listings.push_back(listingAfter(40, {"second"}, true, &finished));
        listings.push_back(listingAfter(5, {"third"}, true, &finished));
        listings.push_back(listingAfter(80, {"last"}, false, &finished));
        try {
            await(FolderExpansion::joinInOrder(std::move(listings)));
            QFAIL("the join did not fail");
        } catch (const ApiException &e) {
            QCOMPARE(e.message(), QStringLiteral("listing of second failed"));
        }
        // "last" ends at 80 ms, after both failures. A join that gave up at the failure of
        // "second" would leave three names here. Waiting also matters because the listings write
        // to this method's local list.
        QCOMPARE(finished.size(), 4);
    }
};

// The guiless main creates a QCoreApplication, whose event dispatcher the timers in listingAfter
// depend on.
QTEST_GUILESS_MAIN(ResolverRulesTest)
#include "ResolverRulesTest.moc"
