/*
 * Runs file names through the parser and checks the season, the episode, the audio tags and the
 * show name. The rows show that the name is the text before the earliest marker, without the
 * extension, with points, underscores and hyphens turned into spaces and the ends trimmed. Audio
 * tags are found on either side of the marker. The table holds plain integers and strings, which
 * parse() converts or matches to the parser's optionals and enum values.
 */
#include "core/utils/FilenameParser.h"

#include <QtTest>

namespace {
constexpr int kNone = -1;
std::optional<int> number(int n)
{
    // The explicit optional gives both branches a common type, which nullopt and a bare int do not
    // have.
    return n == kNone ? std::nullopt : std::optional<int>(n);
}
} // namespace

class FilenameParserTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("season");  // kNone: absent
        QTest::addColumn<int>("episode"); // kNone: absent (a film)
        QTest::addColumn<QString>("showName");
        QTest::addColumn<QStringList>("audioLangs");
        const QStringList none;
        QTest::newRow("season and episode") << "Breaking.Bad.S01E02.720p.mkv" << 1 << 2 << "Breaking Bad" << none;
        QTest::newRow("separator before E and EP") << "show_name-s2-ep10.mp4" << 2 << 10 << "show name" << none;
        QTest::newRow("point separator") << "Show.S3.E4.mkv" << 3 << 4 << "Show" << none;
        QTest::newRow("underscore separator") << "My_Show_S03_E04.mkv" << 3 << 4 << "My Show" << none;
        QTest::newRow("episode only") << "Phim EP12.mp4" << kNone << 12 << "Phim" << none;
        QTest::newRow("ep after a letter is no marker") << "Deep10.mkv" << kNone << kNone << "Deep10" << none;
        QTest::newRow("ep after a digit is a marker") << "Show2ep5.mkv" << kNone << 5 << "Show2" << none;
        // Each separator becomes one space and runs are not merged: space, hyphen, space gives
        // three spaces.
        QTest::newRow("E without P or season") << "Show - E05.mkv" << kNone << kNone << "Show   E05" << none;
        // Nothing stands before the marker, so the whole stem is kept as the name instead of an
        // empty one.
        QTest::newRow("marker at the start cuts nothing") << "S01E01.mkv" << 1 << 1 << "S01E01" << none;
        // The "s" that ends "Yes" is read as the season letter: "s2E05" is the marker and "Ye" is
        // left.
        QTest::newRow("no word boundary before S") << "Yes2E05.mkv" << 2 << 5 << "Ye" << none;
        QTest::newRow("leading zeros vanish") << "Show.S01E002.mkv" << 1 << 2 << "Show" << none;
        // The digits 123 are taken and the 4 is ignored, whereas a third season digit, as in the
        // next row, voids the marker.
        QTest::newRow("at most three episode digits") << "Show.S01E1234.mkv" << 1 << 123 << "Show" << none;
        QTest::newRow("three season digits are no marker") << "Show.S123E01.mkv" << kNone << kNone << "Show S123E01" << none;
        // The numbers come from S01E05, but the name is cut at EP07. Cutting at the season marker
        // would give "Show EP07".
        QTest::newRow("season marker wins over earlier EP") << "Show.EP07.S01E05.mkv" << 1 << 5 << "Show" << none;
        // The earliest marker, EP03, stands at the start and so cuts nothing. The later S01E05
        // still gives the numbers, yet stays in the name.
        QTest::newRow("earlier marker at start cuts nothing") << "EP03.Show.S01E05.mkv" << 1 << 5 << "EP03 Show S01E05" << none;
        QTest::newRow("EP in any case") << "Show.eP3.mkv" << kNone << 3 << "Show" << none;
        // The digits must follow "ep" directly; the underscore between them breaks the marker.
        QTest::newRow("EP without digits") << "Show_ep_5.mkv" << kNone << kNone << "Show ep 5" << none;
        QTest::newRow("Vietnamese letters") << "Phim Hay Tập 5 EP05.mp4" << kNone << 5 << "Phim Hay Tập 5" << none;
        // VIE followed by LT is one tag, so this VIE does not add "thuyetMinh" as well.
        QTest::newRow("dubbed only") << "Movie.2019.VIE.LT.1080p.mkv" << kNone << kNone << "Movie 2019 VIE LT 1080p"
                                     << QStringList{"longTieng"};
        // The file names the subtitles first, yet "longTieng" leads the list: the order does not
        // follow the file name.
        QTest::newRow("dubbed and subtitled in fixed order") << "Show.S02E03.VIETSUB.VIE.LT.mkv" << 2 << 3 << "Show"
                                                             << QStringList{"longTieng", "vietSub"};
        QTest::newRow("narration in lower case") << "Show.S02E03.vie.mkv" << 2 << 3 << "Show" << QStringList{"thuyetMinh"};
        QTest::newRow("tags before the marker stay in the name") << "Show.VIE.S01E01.mkv" << 1 << 1 << "Show VIE"
                                                                 << QStringList{"thuyetMinh"};
        // The last VIE is apart from the VIE.LT pair and counts on its own, so both tags are
        // reported.
        QTest::newRow("dubbed and a separate plain tag") << "Show.VIE.LT.x.VIE.mkv" << kNone << kNone << "Show VIE LT x VIE"
                                                         << QStringList{"longTieng", "thuyetMinh"};
        // The start of the stem serves as a boundary in place of a point, and so does its end two
        // rows below.
        QTest::newRow("tag at the start of the stem") << "VIE.Show.mkv" << kNone << kNone << "VIE Show"
                                                      << QStringList{"thuyetMinh"};
        QTest::newRow("tag at the end of the stem") << "Show.vietsub.mp4" << kNone << kNone << "Show vietsub" << QStringList{"vietSub"};
        // VIE follows the last point and is dropped as the extension, so it reaches neither the
        // name nor the tags.
        QTest::newRow("extension is not a tag") << "Show.VIE" << kNone << kNone << "Show" << none;
        QTest::newRow("tag needs points around it") << "Show.VIEW.mkv" << kNone << kNone << "Show VIEW" << none;
        QTest::newRow("hidden file") << ".hidden.mkv" << kNone << kNone << "hidden" << none;
        // A point in first place does not begin an extension, so "mkv" is the stem here.
        QTest::newRow("only a leading point") << ".mkv" << kNone << kNone << "mkv" << none;
        QTest::newRow("no point is its own stem") << "Show_S01E09" << 1 << 9 << "Show" << none;
        // The marker is at index 3, not 0, so the cut does happen. The three hyphens before it
        // become spaces and are trimmed to nothing.
        QTest::newRow("separators only before the marker") << "---S01E01.mkv" << 1 << 1 << "" << none;
        QTest::newRow("empty") << "" << kNone << kNone << "" << none;
    }
    void parse()
    {
        QFETCH(QString, name);
        QFETCH(int, season);
        QFETCH(int, episode);
        QFETCH(QStringList, audioLangs);
        const EpisodeInfo info = FilenameParser::parse(name);
        QCOMPARE(info.season, number(season));
        QCOMPARE(info.episode, number(episode));
        QStringList langs;
        // The names go into a list in the parser's order, so the comparison checks the order too.
        for (AudioLang lang : info.audioLangs)
            langs << enumValueName(lang);
        QCOMPARE(langs, audioLangs);
        // QTEST fetches the expected "showName" column itself, which is why it has no QFETCH
        // above.
        QTEST(FilenameParser::showName(name), "showName");
    }

    void showNameKeepsLetterCase()
    {
        // Callers compare show names in lower case; the parser itself keeps the file's case.
        QCOMPARE(FilenameParser::showName(QStringLiteral("the.OFFICE.s01e01.mkv")), QStringLiteral("the OFFICE"));
        // The names differ in case, episode and extension, and still both give "the office" once
        // lowered.
        QCOMPARE(FilenameParser::showName(QStringLiteral("The.Office.S01E02.mkv")).toLower(),
                 FilenameParser::showName(QStringLiteral("the.office.s01e03.mp4")).toLower());
    }
};

QTEST_GUILESS_MAIN(FilenameParserTest)
#include "FilenameParserTest.moc"
