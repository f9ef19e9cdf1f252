#include "core/services/WebDavMultistatus.h"

#include <QUrl>
#include <QXmlStreamReader>

XmlFormatError::XmlFormatError(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toUtf8())
{
}

namespace WebDavMultistatus {

namespace {

// Housekeeping folders of common NAS systems (besides every name beginning with ".").
bool isHousekeeping(const QString &name)
{
    return name.startsWith(QLatin1Char('.')) || name == QLatin1String("@Recycle")
           || name == QLatin1String(".@__thumb") || name == QLatin1String(".@upload_cache");
}

// What one <response> of a multistatus answer says, gathered while the document streams by: the
// text of its first <href> and <getcontentlength>, and whether its first <resourcetype> holds a
// <collection>. Elements match by local name (any or no namespace prefix).
struct ResponseFields {
    int depth = 0; // of the <response> element
    QString href;
    QString length;
    bool isCollection = false;
    bool tooLong = false; // a field longer than any real one: the response is not used
    // The depth of the element whose text is being gathered, or -1.
    int hrefDepth = -1;
    int lengthDepth = -1;
    int resourceTypeDepth = -1;
    bool hrefSeen = false;
    bool lengthSeen = false;
    bool resourceTypeSeen = false;
};

// Real answers nest six or seven elements deep and carry short texts; anything far beyond is refused
// rather than read, so that the reader stays linear in its input and small in memory.
constexpr int kMaxXmlDepth = 64;
constexpr qsizetype kMaxFieldText = 16 * 1024;

void appendBounded(ResponseFields &response, QString &field, QStringView text)
{
    if (field.size() + text.size() > kMaxFieldText)
        response.tooLong = true;
    else
        field += text;
}

// Every <response> of the document, outermost first, in document order; one pass, no recursion.
QList<ResponseFields> readResponses(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    QList<ResponseFields> done;
    QList<ResponseFields> open; // responses not yet closed, outermost first
    QList<qsizetype> order; // the place in `done` reserved for each open response
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (++depth > kMaxXmlDepth)
                throw XmlFormatError(QStringLiteral("elements nested more than %1 deep").arg(kMaxXmlDepth));
            const QStringView name = reader.name();
            for (ResponseFields &r : open) {
                if (name == u"href" && !r.hrefSeen) {
                    r.hrefSeen = true;
                    r.hrefDepth = depth;
                } else if (name == u"getcontentlength" && !r.lengthSeen) {
                    r.lengthSeen = true;
                    r.lengthDepth = depth;
                } else if (name == u"resourcetype" && !r.resourceTypeSeen) {
                    r.resourceTypeSeen = true;
                    r.resourceTypeDepth = depth;
                } else if (name == u"collection" && r.resourceTypeDepth >= 0) {
                    r.isCollection = true;
                }
            }
            if (name == u"response") {
                ResponseFields fields;
                fields.depth = depth;
                open.append(fields);
                order.append(done.size());
                done.append(ResponseFields{});
            }
            break;
        }
        case QXmlStreamReader::EndElement: {
            for (ResponseFields &r : open) {
                if (r.hrefDepth == depth)
                    r.hrefDepth = -1;
                if (r.lengthDepth == depth)
                    r.lengthDepth = -1;
                if (r.resourceTypeDepth == depth)
                    r.resourceTypeDepth = -1;
            }
            if (!open.isEmpty() && open.last().depth == depth) {
                done[order.takeLast()] = open.takeLast();
            }
            --depth;
            break;
        }
        case QXmlStreamReader::DTD:
            // WebDAV answers never need one, and its entities could expand without bound.
            throw XmlFormatError(QStringLiteral("the answer declares a document type"));
        case QXmlStreamReader::Characters:
            for (ResponseFields &r : open) {
                if (r.hrefDepth >= 0)
                    appendBounded(r, r.href, reader.text());
                if (r.lengthDepth >= 0)
                    appendBounded(r, r.length, reader.text());
            }
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        throw XmlFormatError(QStringLiteral("%1 (line %2, column %3)")
                                 .arg(reader.errorString())
                                 .arg(reader.lineNumber())
                                 .arg(reader.columnNumber()));
    return done;
}

// The decoded server path of an `href`: an absolute path, or the path of a full address.
QString hrefPath(const QString &href)
{
    QString encoded = href;
    if (href.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || href.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        const QUrl url(href, QUrl::TolerantMode);
        encoded = url.path(QUrl::FullyEncoded);
        if (encoded.isEmpty())
            encoded = QStringLiteral("/");
    }
    return QUrl::fromPercentEncoding(encoded.toUtf8());
}

// Every final "/" goes: a server or a proxy in front of it may double them ("/Movies//" is the folder
// "/Movies", never a child of it named "Movies").
QString withoutFinalSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString lastSegment(const QString &path)
{
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return segments.isEmpty() ? QString() : segments.last();
}

} // namespace

QString stripTrailingSlash(const QString &path)
{
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        return path.chopped(1);
    return path;
}

QList<Entry> read(const QByteArray &xml, const QString &requestedPath)
{
    const QList<ResponseFields> responses = readResponses(xml);
    const QString selfPath = withoutFinalSlashes(requestedPath);
    QList<Entry> entries;
    for (const ResponseFields &response : responses) {
        if (!response.hrefSeen || response.tooLong)
            continue;
        Entry entry;
        entry.serverPath = withoutFinalSlashes(hrefPath(response.href.trimmed()));
        if (entry.serverPath == selfPath)
            continue;
        entry.name = lastSegment(entry.serverPath);
        if (entry.name.isEmpty() || isHousekeeping(entry.name))
            continue;
        entry.isCollection = response.isCollection;
        if (!entry.isCollection) {
            bool ok = false;
            const qint64 parsed = response.length.trimmed().toLongLong(&ok);
            entry.size = ok ? parsed : 0;
        }
        entries.append(entry);
    }
    return entries;
}

} // namespace WebDavMultistatus
