// Turning the largest folder listings the resolver reads into library records: a Google Drive
// folder of 1000 entries (the most one listing returns) and an index-server page, each from the
// response body to sorted records, beside a plain JSON parse of the same body in the same run.
// The figures decide whether this work needs to leave the interface thread (a frame is 16 ms).
#include "core/net/IndexListing.h"
#include "core/services/SourceRecords.h"
#include "core/utils/JsonWriter.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A Drive listing body: mostly videos, some folders, a few hidden or other files.
QByteArray driveBody(int count)
{
    // The fixed seed gives the same body for the same count on each run, so figures from two
    // builds can be compared.
    QRandomGenerator random(20240501);
    QJsonArray files;
    for (int i = 0; i < count; ++i) {
        // Of the twenty equally likely values, 0 makes a folder, 1 a subtitle file, 2 an mp4, and
        // the other seventeen an mkv.
        const int kind = random.bounded(20);
        QJsonObject item{{"id", QStringLiteral("1%1DriveIdOfThirtyThreeCharsX").arg(i, 5, 10, QLatin1Char('0'))}};
        if (kind == 0) {
            item.insert("name", QStringLiteral("Season %1").arg(i));
            item.insert("mimeType", "application/vnd.google-apps.folder");
        } else {
            const QString extension = kind == 1 ? "srt" : kind == 2 ? "mp4" : "mkv";
            // The upper bound is exclusive, so seasons run from 1 to 11. Season 3 at index 7 gives
            // "S03E007", and the index keeps each video name distinct.
            item.insert("name", QStringLiteral("Show.Name.S%1E%2.1080p.WEB-DL.x264.%3")
                                    .arg(random.bounded(1, 12), 2, 10, QLatin1Char('0'))
                                    .arg(i, 3, 10, QLatin1Char('0'))
                                    .arg(extension));
            item.insert("mimeType", "video/x-matroska");
            // The size is written as a string, which indexBody() relies on when it converts it.
            // The largest sum is 1,599,999,999, which still fits in an int.
            item.insert("size", QString::number(700000000 + random.bounded(900000000)));
        }
        files.append(item);
    }
    return QJsonDocument(QJsonObject{{"files", files}}).toJson(QJsonDocument::Compact);
}

// Parsing, filtering, building and sorting all happen in here, so the time taken covers the whole
// way from body to list.
QList<MediaFile> driveRecords(const QByteArray &body)
{
    const QDateTime now = QDateTime::currentDateTime();
    QList<MediaFile> out;
    for (const QJsonValue &value : QJsonDocument::fromJson(body).object().value("files").toArray()) {
        const QJsonObject item = value.toObject();
        const QString name = SourceRecords::textOf(item, QLatin1String("name"));
        const QString id = SourceRecords::textOf(item, QLatin1String("id"));
        // Folders go through the same name and id checks as files, then are dropped, because only
        // files become records.
        if (!SourceRecords::keeps(name, id) || item.value("mimeType").toString() == "application/vnd.google-apps.folder")
            continue;
        const QString path = "https://www.googleapis.com/drive/v3/files/" + id + "?alt=media&key=AIzaKey";
        // An empty result means that the entry gives no record, and it is passed over without an
        // error.
        if (auto file = SourceRecords::videoFile(name, path, SourceRecords::sizeOf(item), now))
            out.append(std::move(*file));
    }
    SourceRecords::sortByName(out);
    return out;
}

// Differs from driveRecords() in how it tells files apart: an entry counts as a file when it has a
// "file" key, whatever its MIME type.
QList<MediaFile> indexRecords(const QByteArray &body)
{
    const QDateTime now = QDateTime::currentDateTime();
    QList<MediaFile> out;
    const IndexPage page = IndexPage::fromBody(QJsonDocument::fromJson(body).object());
    for (const QJsonValue &value : page.items) {
        const QJsonObject item = value.toObject();
        const QString name = SourceRecords::textOf(item, QLatin1String("name"));
        if (!SourceRecords::keepsName(name) || !item.contains("file"))
            continue;
        if (auto file = SourceRecords::videoFile(name, "/Series/Show/" + name, SourceRecords::sizeOf(item), now, QString("hn1")))
            out.append(std::move(*file));
    }
    SourceRecords::sortByName(out);
    return out;
}

// The Drive body in the index server's form (folder.value with a next link).
QByteArray indexBody(const QByteArray &drive)
{
    QJsonArray value;
    for (const QJsonValue &v : QJsonDocument::fromJson(drive).object().value("files").toArray()) {
        QJsonObject item = v.toObject();
        if (item.value("mimeType").toString().contains("folder"))
            item.insert("folder", QJsonObject{{"childCount", 12}});
        else
            item.insert("file", QJsonObject{{"mimeType", "application/octet-stream"}});
        // Turns the Drive string into a JSON number. A folder has no size, and its empty string
        // becomes 0.
        item.insert("size", item.value("size").toString().toDouble());
        value.append(item);
    }
    const QJsonObject folder{{"value", value}, {"@odata.nextLink", "https://idx.example/api?path=%2FS&$skiptoken=eyJvIjoxMDAwfQ"}};
    return QJsonDocument(QJsonObject{{"folder", folder}}).toJson(QJsonDocument::Compact);
}

// Times each run separately and takes the median, so that one run slowed by other work on the
// machine doesn't shift the figure. At least one run is required, since the middle element is read
// directly.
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
    // With 15 runs this is index 7, the eighth smallest. With an even number it is the higher of
    // the two middle times, not their mean.
    return times[times.size() / 2];
}

double rounded(double value)
{
    // Keeps three decimals: 1.23456 becomes 1234.56, then 1235, then 1.235.
    return qRound64(value * 1000.0) / 1000.0;
}

// Prints one JSON object per line. The ratio is taken from the unrounded times, so it can differ
// slightly from the quotient of the two printed figures, and the baseline must not be zero.
void printFigure(QStringView metric, double value, double baseline)
{
    JsonWriter w;
    w.beginObject();
    w.field(u"bench", u"resolver");
    w.field(u"metric", metric);
    w.field(u"value", rounded(value));
    w.field(u"unit", u"ms");
    w.field(u"baseline", rounded(baseline));
    w.field(u"ratio", rounded(value / baseline));
    w.endObject();
    std::printf("%s\n", qPrintable(w.text()));
}

} // namespace

int main(int argc, char **argv)
{
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 15;
    const QByteArray drive = driveBody(count);
    const QByteArray index = indexBody(drive);

    // Adds up every result and is printed at the end, so the compiler can't discard the measured
    // work as unused.
    qint64 sink = 0;
    const double driveMs = medianMilliseconds(runs, [&] { sink += driveRecords(drive).size(); });
    // The baseline only parses. Each body has a single top-level key, so a run adds 1 to the sum.
    const double driveParseMs = medianMilliseconds(runs, [&] { sink += QJsonDocument::fromJson(drive).object().size(); });
    const double indexMs = medianMilliseconds(runs, [&] { sink += indexRecords(index).size(); });
    const double indexParseMs = medianMilliseconds(runs, [&] { sink += QJsonDocument::fromJson(index).object().size(); });

    printFigure(QStringLiteral("drive_listing_%1_entries_to_records").arg(count), driveMs, driveParseMs);
    printFigure(QStringLiteral("index_page_%1_entries_to_records").arg(count), indexMs, indexParseMs);
    // Goes to stderr so that stdout holds nothing but the JSON lines.
    std::fprintf(stderr, "# %d entries (%lld and %lld bytes), median of %d runs, checksum %lld\n", count,
                 static_cast<long long>(drive.size()), static_cast<long long>(index.size()), runs,
                 static_cast<long long>(sink));
    return 0;
}
