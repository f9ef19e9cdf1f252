// Parses generated release-style file names (parse + showName) and, as a baseline in the same run,
// scans the same strings once each with QString::indexOf. Prints one JSON line per figure.
#include "core/utils/FilenameParser.h"
#include "core/utils/JsonWriter.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Builds each name from one to four words, at most one episode or year marker, up to three tags
// and an extension, with one separator drawn per name, as in Dark_House_S03E07_1080p.mkv. The seed
// fixes the list only together with the sequence of draws: adding, removing or reordering one
// changes the names after it, and figures taken before and after no longer compare.
QStringList generateNames(int count)
{
    QRandomGenerator random(20240501); // the same names on every run
    const QStringList words = {"Breaking", "Bad", "The", "Office", "Phim", "Hay", "Tập", "Người", "Dark",
                               "Stranger", "Things", "House", "of", "Dragon", "Kingdom", "Love", "Deep", "Show"};
    // The dot is listed twice, so about two names in five get it.
    const QStringList separators = {".", "_", " ", "-", "."};
    const QStringList tags = {"720p", "1080p", "2160p", "WEB-DL", "BluRay", "x264", "HEVC", "VIE.LT", "VIETSUB",
                              "VIE", "AAC", "HDR"};
    const QStringList extensions = {"mkv", "mp4", "avi", "ts", "m4v", "srt"};
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString sep = separators.at(random.bounded(separators.size()));
        QStringList parts;
        for (int w = 0, n = 1 + random.bounded(4); w < n; ++w)
            parts << words.at(random.bounded(words.size()));
        switch (random.bounded(4)) {
        case 0:
            // bounded() excludes its upper limit, giving seasons 1 to 11 and episodes 1 to 119.
            // The width of 2 only pads: 7 becomes E07, 105 stays E105.
            parts << QStringLiteral("S%1E%2").arg(random.bounded(1, 12), 2, 10, QLatin1Char('0'))
                         .arg(random.bounded(1, 120), 2, 10, QLatin1Char('0'));
            break;
        case 1:
            parts << QStringLiteral("EP%1").arg(random.bounded(1, 500));
            break;
        case 2:
            parts << QString::number(random.bounded(1950, 2025));
            break;
        default:
            break;
        }
        for (int t = 0, n = random.bounded(4); t < n; ++t)
            parts << tags.at(random.bounded(tags.size()));
        names << parts.join(sep) + QLatin1Char('.') + extensions.at(random.bounded(extensions.size()));
    }
    return names;
}

// Takes the upper middle of the sorted times: index 3 of 7 runs, index 2 of 4. It needs at least
// one run, since an empty list has no such element.
template <typename Work>
double medianMilliseconds(int runs, Work work)
{
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double rounded(double value)
{
    return qRound64(value * 1000.0) / 1000.0;
}

void printFigure(QStringView metric, double value, QStringView unit, double baseline)
{
    JsonWriter w;
    w.beginObject();
    w.field(u"bench", u"parser");
    w.field(u"metric", metric);
    w.field(u"value", rounded(value));
    w.field(u"unit", unit);
    w.field(u"baseline", rounded(baseline));
    // Divides the unrounded times, so a small baseline keeps its precision here.
    w.field(u"ratio", rounded(value / baseline));
    w.endObject();
    std::printf("%s\n", qPrintable(w.text()));
}

} // namespace

int main(int argc, char **argv)
{
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 7;
    const QStringList names = generateNames(count);

    // Both loops add their results to this sum and it is printed at the end, so the optimiser
    // cannot drop the measured work as unused.
    qint64 sink = 0;
    FilenameParser::parse(QStringLiteral("warm.S01E01.VIE.mkv")); // compiles the patterns once
    const double parseMs = medianMilliseconds(runs, [&] {
        for (const QString &name : names) {
            const EpisodeInfo info = FilenameParser::parse(name);
            sink += info.episode.value_or(0) + info.audioLangs.size() + FilenameParser::showName(name).size();
        }
    });
    const double scanMs = medianMilliseconds(runs, [&] {
        for (const QString &name : names)
            sink += name.indexOf(QLatin1String("S0"), 0, Qt::CaseInsensitive);
    });

    printFigure(QStringLiteral("parse_and_show_name_%1_names").arg(count), parseMs, u"ms", scanMs);
    // Milliseconds for the whole list become microseconds per name: 250 ms over 100000 names is
    // 2.5 us.
    printFigure(u"per_name", parseMs * 1000.0 / count, u"us", scanMs * 1000.0 / count);
    // Written to stderr so that stdout holds only the JSON lines. The checksum grows with every
    // run, so compare it only between calls with equal count and runs.
    std::fprintf(stderr, "# %d names, median of %d runs, checksum %lld\n", count, runs, static_cast<long long>(sink));
    return 0;
}
