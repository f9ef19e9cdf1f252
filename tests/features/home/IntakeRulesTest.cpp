/*
 * Pins down how raw input on the home screen becomes library records. The early tests are tables
 * that feed single strings to the rules: address or code, file name of an address, extension, code
 * in a deep link, title of a post. The later ones build records with fileRecord and pass them to
 * sortIntoFilmsAndSeries, uniqueById and annotateWithCode. Ids derived from paths link these
 * steps, since grouping and removal of duplicates both depend on them. The tests share no state,
 * so they may run in any order.
 */
#include "features/home/IntakeRules.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace IntakeRules;

class IntakeRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void classifiesByExactPrefix_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isAddress");
        QTest::newRow("https") << u"https://example.com/a.mp4"_s << true;
        QTest::newRow("http") << u"http://example.com/a.mp4"_s << true;
        QTest::newRow("capitals are a code") << u"HTTPS://example.com/a.mp4"_s << false;
        QTest::newRow("mixed case is a code") << u"Http://example.com"_s << false;
        QTest::newRow("plain code") << u"QH2024"_s << false;
        QTest::newRow("scheme without slashes") << u"https:example.com"_s << false;
        QTest::newRow("ftp") << u"ftp://example.com/a.mp4"_s << false;
    }
    void classifiesByExactPrefix()
    {
        QFETCH(QString, text);
        QFETCH(bool, isAddress);
        // Only address against not-address is compared, so the rows do not say which other kind an
        // input gets.
        QCOMPARE(classify(text) == InputKind::address, isAddress);
    }

    // The rows fix an order of choice. The last path segment wins if it is a video, then comes the
    // last part of the "path" parameter, then the segment even though it is no video, and
    // "video.mp4" when there is no segment at all.
    void namesDirectAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        QTest::newRow("last segment") << u"https://cdn.example.com/films/Movie.2020.mkv"_s << u"Movie.2020.mkv"_s;
        QTest::newRow("path parameter") << u"https://idx.example.com/download?path=/films/Movie.2020.mkv"_s
                                        << u"Movie.2020.mkv"_s;
        // Decoding has to come before the cut at the last slash: "%2Ffilms%2FMy%20Film.mp4"
        // becomes "/films/My Film.mp4" and then "My Film.mp4".
        QTest::newRow("encoded path parameter") << u"https://idx.example.com/dl?path=%2Ffilms%2FMy%20Film.mp4"_s
                                                << u"My Film.mp4"_s;
        QTest::newRow("segment wins when it is a video") << u"https://h.example.com/a.mp4?path=/x/b.mkv"_s << u"a.mp4"_s;
        // "/films/" ends in a slash, so nothing follows its last one and the name falls back to
        // the segment "stream".
        QTest::newRow("empty path parameter keeps the segment") << u"https://h.example.com/stream?path=/films/"_s
                                                                << u"stream"_s;
        QTest::newRow("nothing usable") << u"https://h.example.com/"_s << u"video.mp4"_s;
        QTest::newRow("host only") << u"https://h.example.com"_s << u"video.mp4"_s;
        QTest::newRow("not a video") << u"https://h.example.com/notes.txt"_s << u"notes.txt"_s;
        QTest::newRow("encoded segment") << u"https://h.example.com/My%20Show.S01E03.mp4"_s << u"My Show.S01E03.mp4"_s;
    }
    void namesDirectAddresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, name);
        QCOMPARE(directAddressName(address), name);
    }

    // The extension is what follows the last point, in lower case, so "A.MP4" gives "mp4". Without
    // a point, or with nothing after it, the result is empty; QString equality does not tell a
    // null string from an empty one.
    void extensions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("lower") << u"a.mkv"_s << u"mkv"_s;
        QTest::newRow("upper") << u"A.MP4"_s << u"mp4"_s;
        QTest::newRow("several points") << u"Show.S01E01.m3u8"_s << u"m3u8"_s;
        QTest::newRow("none") << u"stream"_s << QString();
        QTest::newRow("trailing point") << u"file."_s << QString();
    }
    void extensions()
    {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QCOMPARE(extensionOf(name), extension);
    }

    // The code is taken from the host or, failing that, from the path with its slashes removed, so
    // "ciravo:/abc/123" gives "abc123". A URL host is case-insensitive and gets lower-cased, which
    // is why "QH2024" arrives as "qh2024".
    void readsDeepLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("code"); // empty: ignored
        QTest::newRow("host") << u"ciravo://abc123"_s << u"abc123"_s;
        QTest::newRow("host lower-cased") << u"ciravo://QH2024"_s << u"qh2024"_s;
        QTest::newRow("path without host") << u"ciravo:abc123"_s << u"abc123"_s;
        QTest::newRow("path with slashes") << u"ciravo:/abc/123"_s << u"abc123"_s;
        QTest::newRow("other scheme") << u"https://abc123"_s << QString();
        QTest::newRow("no code") << u"ciravo://"_s << QString();
        QTest::newRow("only slashes") << u"ciravo:///"_s << QString();
        QTest::newRow("scheme in capitals") << u"CIRAVO://abc"_s << u"abc"_s;
    }
    void readsDeepLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, code);
        const std::optional<QString> read = deepLinkCode(link);
        QCOMPARE(read.value_or(QString()), code);
        // value_or turns a missing code into an empty string, so the line above cannot tell the
        // two apart. This one demands that a link without a code gives nullopt, not an empty code.
        QCOMPARE(read.has_value(), !code.isEmpty());
    }

    // A non-empty title wins over the link path. Otherwise the last non-empty path segment is
    // used: "//A//B//" gives "B", so trailing and doubled slashes do not count.
    void titlesPosts_data()
    {
        QTest::addColumn<QString>("title"); // "-" for none
        QTest::addColumn<QString>("linkPath");
        QTest::addColumn<QString>("expected");
        QTest::newRow("title") << u"The Quiet Harbor"_s << u"/Series/X"_s << u"The Quiet Harbor"_s;
        QTest::newRow("no title") << u"-"_s << u"/Movies/Some Film/"_s << u"Some Film"_s;
        QTest::newRow("empty title") << QString() << u"/Movies/Some Film"_s << u"Some Film"_s;
        QTest::newRow("doubled slashes") << u"-"_s << u"//A//B//"_s << u"B"_s;
    }
    void titlesPosts()
    {
        QFETCH(QString, title);
        QFETCH(QString, linkPath);
        QFETCH(QString, expected);
        PostMeta meta;
        meta.linkPath = linkPath;
        // "-" leaves the title unset, which keeps that case apart from the row whose title is set
        // but empty.
        if (title != u"-")
            meta.title = title;
        QCOMPARE(postTitle(meta), expected);
    }

    // Names with an episode marker become series and the rest films. "Show.S01E01" and
    // "show.S01E02" fall into one group because show names are matched without regard to case, and
    // groups keep the order in which their first file appears, so Show precedes Other.
    void sortsImportedFilesIntoFilmsAndSeries()
    {
        const QDateTime now = QDateTime::currentDateTime();
        QList<MediaFile> files;
        for (const QString &name : {u"a.mkv"_s, u"Show.S01E01.mkv"_s, u"Other.EP01.mp4"_s, u"show.S01E02.mkv"_s})
            files.append(fileRecord(name, u"/lib/"_s + name, 10, FileFormat::mkv, now));
        const SortedFiles sorted = sortIntoFilmsAndSeries(files, u"local:"_s, now);
        QCOMPARE(sorted.films.size(), 1);
        QCOMPARE(sorted.films.first().name, u"a.mkv"_s);
        QCOMPARE(sorted.series.size(), 2);
        const MediaGroup &show = sorted.series.at(0);
        QCOMPARE(show.name, u"Show"_s); // the first file's show name, letter case kept
        // An imported series has no real folder, so its path is the given prefix plus the show
        // name, and its id follows from that path. Changing either would give the same series a
        // new id.
        QCOMPARE(show.folderPath, u"local:Show"_s);
        QCOMPARE(show.id, MediaGroup::idFromPath(u"local:Show"_s));
        QCOMPARE(show.episodeCount, 2);
        QCOMPARE(show.preloadedEpisodes->size(), 2);
        QCOMPARE(show.preloadedEpisodes->at(1).name, u"show.S01E02.mkv"_s);
        QVERIFY(!show.isMovie);
        QCOMPARE(show.serverKey, QString());
        QCOMPARE(sorted.series.at(1).name, u"Other"_s);
    }

    // Before the marker in "._S01E03.mp4" there are only separators, which leave no show name. The
    // whole file name then serves as group name and in the folder path, so neither is left empty.
    void seriesWithoutShowNameTakesTheFileName()
    {
        const QDateTime now = QDateTime::currentDateTime();
        const MediaFile file = fileRecord(u"._S01E03.mp4"_s, u"https://h/._S01E03.mp4"_s, 0, FileFormat::mp4, now);
        const SortedFiles sorted = sortIntoFilmsAndSeries({file}, u"url:"_s, now);
        QCOMPARE(sorted.series.size(), 1);
        QCOMPARE(sorted.series.first().name, u"._S01E03.mp4"_s);
        QCOMPARE(sorted.series.first().folderPath, u"url:._S01E03.mp4"_s);
    }

    // The id depends on the path alone, so the same path yields the same id whatever the size or
    // time.
    void fileRecordsTakeTheirIdFromThePath()
    {
        const MediaFile f = fileRecord(u"a.mkv"_s, u"/x/a.mkv"_s, 5, FileFormat::mkv, QDateTime::currentDateTime());
        QCOMPARE(f.id, MediaGroup::idFromPath(u"/x/a.mkv"_s));
        QCOMPARE(f.id.size(), 40);
        QCOMPARE(f.category, FileCategory::movie);
        QCOMPARE(f.size, 5);
    }

    // The list [1 first, 2 b, 1 last] becomes [1 last, 2 b]: a later duplicate replaces the record
    // but does not move it.
    void uniqueByIdKeepsFirstPositionAndLastRecord()
    {
        MediaFile a{.id = u"1"_s, .name = u"first"_s};
        MediaFile b{.id = u"2"_s, .name = u"b"_s};
        MediaFile a2{.id = u"1"_s, .name = u"last"_s};
        const QList<MediaFile> unique = uniqueById({a, b, a2});
        QCOMPARE(unique.size(), 2);
        QCOMPARE(unique.at(0).id, u"1"_s);
        QCOMPARE(unique.at(0).name, u"last"_s);
        QCOMPARE(unique.at(1).id, u"2"_s);
    }

    // Both files and groups receive the code. Passing nullopt leaves the source code of a record
    // unset.
    void annotatesEveryRecordWithTheCode()
    {
        ResolverResult result;
        result.files.append(MediaFile{.id = u"f"_s, .name = u"a.mkv"_s});
        result.groups.append(MediaGroup{.id = u"g"_s, .name = u"S1"_s});
        const ResolverResult annotated = annotateWithCode(result, u"QH2024"_s);
        QCOMPARE(annotated.files.first().sourceCode, std::optional(u"QH2024"_s));
        QCOMPARE(annotated.groups.first().sourceCode, std::optional(u"QH2024"_s));
        const ResolverResult untouched = annotateWithCode(result, std::nullopt);
        QVERIFY(!untouched.files.first().sourceCode);
    }
};

// Runs without a GUI application. The moc file has to be included below because the Q_OBJECT class
// is defined in this source file.
QTEST_GUILESS_MAIN(IntakeRulesTest)
#include "IntakeRulesTest.moc"
