// Feeds arbitrary bytes to every record reader and to the file-name parser, and checks what must
// hold for any input: a read either fails with a reason or gives a record whose own JSON text reads
// back to the same text; the parser's numbers stay in range and show names hold no separators.
#include "core/models/MediaFile.h"
#include "core/models/MediaGroup.h"
#include "core/models/PostMeta.h"
#include "core/models/ReadingProgress.h"
#include "core/models/RecentEntry.h"
#include "core/models/TmdbResult.h"
#include "core/utils/FilenameParser.h"
#include "core/utils/FormatBytes.h"
#include "core/utils/VideoFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// An explicit abort makes the fuzzer keep the input as a crash, also in builds where NDEBUG would
// remove an assert().
void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

template <typename Record>
void checkRead(const ReadResult<Record> &result)
{
    // Holds only when exactly one side is present: a good read with an empty reason, or a failed
    // read with a reason. A record that also carries a reason breaks it just as a silent failure
    // does.
    check(result.ok() != !result.error().isEmpty(), "a read has either a record or a reason");
}

// Records that are written must read back from their own text unchanged.
template <typename Record>
void checkRoundTrip(const ReadResult<Record> &result)
{
    checkRead(result);
    if (!result.ok())
        return;
    const QString text = result->toJsonString();
    const auto again = Record::fromJsonString(text);
    // Printed ahead of the check, since check() aborts and the text that failed to read back would
    // be lost.
    if (!again.ok())
        std::fprintf(stderr, "%s\n%s\n", qPrintable(text), qPrintable(again.error()));
    check(again.ok(), "a written record reads back");
    // The first written text is the yardstick, not the fuzzer's input, which may be spaced or
    // ordered differently. Writing what was just read back must change nothing.
    check(again->toJsonString() == text, "a record's text is stable");
}

void readEverything(const QJsonValue &value)
{
    checkRoundTrip(MediaFile::fromJson(value));
    checkRoundTrip(MediaGroup::fromJson(value));
    checkRoundTrip(ReadingProgress::fromJson(value));
    checkRoundTrip(RecentEntry::fromJson(value));
    checkRead(PostMeta::fromJson(value));
    const auto tmdb = TmdbResult::fromJson(value);
    checkRead(tmdb);
    if (tmdb.ok()) {
        check(tmdb->cast.size() <= 10, "at most ten cast names");
        check(!tmdb->year || tmdb->year->size() == 4, "a year has four characters");
        for (const TmdbAlternative &alternative : tmdb->alternatives)
            check(alternative.cast.size() <= 10, "at most ten cast names");
    }
    // Read once more because checkRoundTrip() keeps its record to itself. The results below are
    // dropped: the calls only have to get through whatever field values the reader let in.
    const auto file = MediaFile::fromJson(value);
    if (file.ok()) {
        const SourceAddresses addresses{QStringLiteral("https://graph.example.test"),
                                        QStringLiteral("https://drive.example.test/drive/")};
        (void)file->sourceHost(addresses);
        (void)file->canDownload(addresses);
        (void)file->displayName();
    }
}

// The parser's algorithm written out plainly with all seven patterns and no shortcuts; the real
// one must give the same answers.
struct ReferenceParser {
    // S01E02 and s1.ep12 both match, with at most one separator between season and episode.
    // Nothing is asked of what follows, so S01E1234 gives episode 123.
    QRegularExpression seEp{QStringLiteral("[Ss](\\d{1,2})[._\\-]?[Ee][Pp]?(\\d{1,3})")};
    // Needs both letters, and no letter before them: Ep05 gives 5, while Step5 gives nothing.
    QRegularExpression epOnly{QStringLiteral("(?<![A-Za-z])[Ee][Pp](\\d{1,3})")};
    QRegularExpression vieLt{QStringLiteral("\\.VIE\\.LT\\."), QRegularExpression::CaseInsensitiveOption};
    QRegularExpression vietSub{QStringLiteral("\\.VIETSUB\\."), QRegularExpression::CaseInsensitiveOption};
    QRegularExpression vie{QStringLiteral("\\.VIE\\."), QRegularExpression::CaseInsensitiveOption};
    QRegularExpression trailing{QStringLiteral("[._\\-]+$")};
    QRegularExpression runs{QStringLiteral("[._\\-]+")};

    static QString stem(const QString &name)
    {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // A dot at position 0 does not start an extension: .mkv stays whole, as does a name
        // without a dot (-1), while a.b.mkv becomes a.b.
        return dot > 0 ? name.left(dot) : name;
    }

    EpisodeInfo parse(const QString &name) const
    {
        const QString s = stem(name);
        // The language patterns want a dot on either side. With the added ones a tag at the end of
        // the stem counts too: Film.VIE.mkv becomes .Film.VIE. and matches.
        const QString dotted = QLatin1Char('.') + s + QLatin1Char('.');
        EpisodeInfo info;
        // The full marker wins over a bare episode marker, and a season is never set without an
        // episode; parseName() checks the same of the real parser.
        if (const auto m = seEp.match(s); m.hasMatch()) {
            info.season = m.captured(1).toInt();
            info.episode = m.captured(2).toInt();
        } else if (const auto e = epOnly.match(s); e.hasMatch()) {
            info.episode = e.captured(1).toInt();
        }
        // The order of the three appends matters, as parseName() compares the lists element by
        // element.
        if (vieLt.match(dotted).hasMatch())
            info.audioLangs.append(AudioLang::longTieng);
        if (vietSub.match(dotted).hasMatch())
            info.audioLangs.append(AudioLang::vietSub);
        // The longer tag .VIE.LT. contains .VIE. as well, so it is first replaced by a dot, in a
        // copy. The text .Film.VIE.LT. shrinks to .Film. and gives no second hint, while
        // .VIE.LT.VIE. leaves .VIE. and gives both.
        if (vie.match(QString(dotted).replace(vieLt, QStringLiteral("."))).hasMatch())
            info.audioLangs.append(AudioLang::thuyetMinh);
        return info;
    }

    QString showName(const QString &name) const
    {
        QString s = stem(name);
        const auto m = seEp.match(s);
        const auto e = epOnly.match(s);
        qsizetype cut = -1;
        if (m.hasMatch())
            cut = m.capturedStart();
        // The earlier marker ends the show's name: in Show.Ep03.S01E02 the patterns match at 10
        // and 5, so the cut is at 5 and Show remains.
        if (e.hasMatch() && (cut < 0 || e.capturedStart() < cut))
            cut = e.capturedStart();
        // A marker at the very start has no name before it, so the whole stem is kept:
        // S01E02.Pilot gives S01E02 Pilot.
        if (cut > 0)
            s = s.left(cut);
        s.remove(trailing);
        s.replace(runs, QStringLiteral(" "));
        return s.trimmed();
    }
};

void parseName(const QString &name)
{
    static const ReferenceParser reference;
    const EpisodeInfo expected = reference.parse(name);
    const EpisodeInfo info = FilenameParser::parse(name);
    check(!info.season || (*info.season >= 0 && *info.season <= 99), "season has at most two digits");
    check(!info.episode || (*info.episode >= 0 && *info.episode <= 999), "episode has at most three digits");
    check(!info.season || info.episode, "a season comes with an episode");
    check(info.audioLangs.size() <= 3, "each hint at most once");
    check(info.season == expected.season && info.episode == expected.episode && info.audioLangs == expected.audioLangs,
          "parse agrees with the plain algorithm");
    const QString show = FilenameParser::showName(name);
    check(show == reference.showName(name), "showName agrees with the plain algorithm");
    check(show == show.trimmed(), "show names are trimmed");
    for (const QChar c : show)
        check(c != QLatin1Char('.') && c != QLatin1Char('_') && c != QLatin1Char('-'), "no separators in show names");
    (void)VideoFormatParsing::toVideoFormat(name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    checkRoundTrip(MediaFile::fromJsonString(text));
    checkRoundTrip(MediaGroup::fromJsonString(text));
    checkRoundTrip(ReadingProgress::fromJsonString(text));
    checkRoundTrip(RecentEntry::fromJsonString(text));
    checkRead(PostMeta::fromJsonString(text));
    checkRead(TmdbResult::fromJsonString(text));

    // Every top-level value and every element of a top-level list, whatever its type.
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    // Bytes that are not JSON give a null document, which is neither object nor array, so both
    // branches are skipped.
    if (document.isObject())
        readEverything(document.object());
    if (document.isArray()) {
        for (const QJsonValue &element : document.array())
            readEverything(element);
    }

    // The parser takes each line as a file name.
    for (const QString &line : text.split(QLatin1Char('\n')))
        parseName(line);

    if (size >= sizeof(qint64)) {
        qint64 bytesCount = 0;
        // Copied because data need not be aligned for a qint64. The count may come out negative or
        // as large as the type allows.
        std::memcpy(&bytesCount, data, sizeof bytesCount);
        check(!formatBytes(bytesCount).isEmpty(), "byte counts always format");
    }
    return 0;
}
