#include "core/storage/PreferencesFile.h"

#include "core/utils/JsonSyntax.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace PreferencesFile {

namespace {

using JsonSyntax::isSpace;
using JsonSyntax::unescaped;
using JsonSyntax::utf8SequenceLength;

struct Cursor {
    const char *p;
    const char *end;

    bool atEnd() const { return p == end; }
    void skipSpace()
    {
        while (p != end && isSpace(*p))
            ++p;
    }
    bool eat(char c)
    {
        if (p == end || *p != c)
            return false;
        ++p;
        return true;
    }
};

// Moves past the rest of a plain string (its opening quote already read). False, and the cursor
// anywhere, for a string that is not plain or does not end.
bool skipPlainString(Cursor &c)
{
    const auto *p = reinterpret_cast<const unsigned char *>(c.p);
    const auto *end = reinterpret_cast<const unsigned char *>(c.end);
    while (p != end) {
        const unsigned char ch = *p;
        if (ch == '"') {
            c.p = reinterpret_cast<const char *>(p + 1);
            return true;
        }
        if (ch == '\\') {
            if (p + 1 == end || !unescaped(char(p[1])))
                return false;
            p += 2;
        } else if (ch < 0x20) {
            return false;
        } else if (ch < 0x80) {
            ++p;
        } else {
            const int length = utf8SequenceLength(p, end);
            if (length == 0)
                return false;
            p += length;
        }
    }
    return false;
}

// Moves past any string (its opening quote already read), as a JSON reader splits strings.
bool skipString(Cursor &c)
{
    while (c.p != c.end) {
        const char ch = *c.p++;
        if (ch == '"')
            return true;
        if (ch == '\\') {
            if (c.p == c.end)
                return false;
            ++c.p;
        }
    }
    return false;
}

// The bytes of a plain string, escapes resolved (its opening quote already read), into `out`,
// whose room is reused when nobody else holds it; the cursor ends past the closing quote.
bool readPlainString(Cursor &c, QByteArray &out)
{
    const char *start = c.p;
    Cursor end = c;
    if (!skipString(end))
        return false;
    const qsizetype room = end.p - 1 - start; // escapes only ever shorten it
    if (out.isDetached())
        out.resize(room);
    else
        out = QByteArray(room, Qt::Uninitialized); // another holds it: leave it theirs
    char *w = out.data();
    for (const char *p = start; p != end.p - 1; ++p) {
        if (*p != '\\') {
            *w++ = *p;
            continue;
        }
        const char resolved = unescaped(p[1]);
        if (!resolved)
            return false;
        *w++ = resolved;
        ++p;
    }
    out.truncate(w - out.constData());
    c = end;
    return true;
}

// Moves past a value without reading it: strings as a JSON reader splits them, brackets counted.
// Exact for a well-formed value; what is not well-formed the toolkit's reader finds later.
bool skipValue(Cursor &c)
{
    int depth = 0;
    while (c.p != c.end) {
        const char ch = *c.p;
        if (ch == '"') {
            ++c.p;
            if (!skipString(c))
                return false;
        } else if (ch == '[' || ch == '{') {
            ++depth;
            ++c.p;
        } else if (ch == ']' || ch == '}') {
            if (depth == 0)
                return true; // the end of the enclosing object
            --depth;
            ++c.p;
        } else if (ch == ',' && depth == 0) {
            return true;
        } else {
            ++c.p;
        }
        if (depth == 0 && (ch == '"' || ch == ']' || ch == '}'))
            return true;
    }
    return depth == 0;
}

bool startsWithByteOrderMark(const Cursor &c)
{
    return c.end - c.p >= 3 && QByteArrayView(c.p, 3) == QByteArrayView("\xEF\xBB\xBF");
}

// Moves past a list whose items are all plain strings (at its opening bracket). A string that
// starts with a byte order mark is not plain: the toolkit drops the mark from some strings and
// keeps it in others, depending on escapes elsewhere in the string.
bool skipPlainStringList(Cursor &c, qsizetype &count)
{
    count = 0;
    if (!c.eat('['))
        return false;
    c.skipSpace();
    if (c.eat(']'))
        return true;
    for (;;) {
        c.skipSpace();
        if (!c.eat('"') || startsWithByteOrderMark(c) || !skipPlainString(c))
            return false;
        ++count;
        c.skipSpace();
        if (c.eat(']'))
            return true;
        if (!c.eat(','))
            return false;
    }
}

// A key written as a plain string (its opening quote already read). The toolkit drops a leading
// byte order mark from the key it answers but not from the key it stores, so such a key could not
// be matched with its value; none is taken.
std::optional<QString> readPlainKey(Cursor &c)
{
    Cursor probe = c;
    if (!skipPlainString(probe))
        return std::nullopt;
    QByteArray bytes;
    if (!readPlainString(c, bytes) || bytes.contains("\xEF\xBB\xBF"))
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

// The compact JSON text of one value.
QByteArray compact(const QJsonValue &value)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.sliced(1, wrapped.size() - 2);
}

} // namespace

ListText::ListText(QByteArray document, qsizetype begin, qsizetype length, qsizetype count)
    : m_document(std::move(document))
    , m_begin(begin)
    , m_length(length)
    , m_count(count)
{
}

std::optional<QStringList> ListText::decode() const
{
    struct Collect : Utf8ListSink {
        QStringList strings;
        void expect(qsizetype count, qsizetype) override { strings.reserve(count); }
        void take(const QByteArray &utf8) override { strings.append(QString::fromUtf8(utf8)); }
    } collect;
    if (!decodeUtf8Into(collect))
        return std::nullopt;
    return std::move(collect.strings);
}

bool ListText::decodeUtf8Into(Utf8ListSink &sink) const
{
    const QByteArrayView json = text();
    Cursor c{json.data(), json.data() + json.size()};
    c.skipSpace();
    if (!c.eat('['))
        return false;
    sink.expect(m_count, m_length);
    c.skipSpace();
    if (!c.eat(']')) {
        QByteArray buffer;
        for (;;) {
            c.skipSpace();
            if (!c.eat('"') || !readPlainString(c, buffer))
                return false;
            sink.take(buffer);
            c.skipSpace();
            if (c.eat(']'))
                break;
            if (!c.eat(','))
                return false;
        }
    }
    c.skipSpace();
    return c.atEnd();
}

Split split(const QByteArray &document, qsizetype minimumLength)
{
    const Split whole{document, {}};
    Cursor c{document.constData(), document.constData() + document.size()};
    if (document.startsWith("\xEF\xBB\xBF"))
        c.p += 3;
    c.skipSpace();
    if (!c.eat('{'))
        return whole;

    struct Kept {
        qsizetype begin;
        qsizetype end;
    };
    QList<Kept> spans;
    QHash<QString, ListText> lists;
    c.skipSpace();
    if (!c.eat('}')) {
        for (;;) {
            c.skipSpace();
            if (!c.eat('"'))
                return whole;
            // A key in another form could name the same key as a plain one; the last of the two
            // is the one that counts, so nothing is kept from such a file.
            const std::optional<QString> key = readPlainKey(c);
            if (!key)
                return whole;
            c.skipSpace();
            if (!c.eat(':'))
                return whole;
            c.skipSpace();
            const char *valueStart = c.p;
            Cursor list = c;
            qsizetype count = 0;
            if (skipPlainStringList(list, count) && list.p - valueStart >= minimumLength) {
                const qsizetype begin = valueStart - document.constData();
                const qsizetype length = list.p - valueStart;
                spans.append({begin, begin + length});
                lists.insert(*key, ListText(document, begin, length, count));
                c = list;
            } else {
                if (!skipValue(c))
                    return whole;
                lists.remove(*key); // a later value of the same key is the one that counts
            }
            c.skipSpace();
            if (c.eat('}'))
                break;
            if (!c.eat(','))
                return whole;
        }
    }
    c.skipSpace();
    if (!c.atEnd() || lists.isEmpty())
        return whole;

    Split kept;
    qsizetype restSize = document.size();
    for (const Kept &span : spans)
        restSize -= span.end - span.begin - 2;
    kept.rest.reserve(restSize);
    qsizetype from = 0;
    for (const Kept &span : spans) {
        kept.rest.append(document.constData() + from, span.begin - from);
        kept.rest.append("[]");
        from = span.end;
    }
    kept.rest.append(document.constData() + from, document.size() - from);
    kept.lists = std::move(lists);
    return kept;
}

QByteArray compose(const QJsonObject &values, const QHash<QString, ListText> &lists)
{
    if (lists.isEmpty())
        return QJsonDocument(values).toJson(QJsonDocument::Compact);
    QByteArray out;
    qsizetype size = 2;
    for (const ListText &list : lists)
        size += list.text().size();
    out.reserve(size + values.size() * 32);
    out.append('{');
    bool first = true;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (!std::exchange(first, false))
            out.append(',');
        out.append(compact(QJsonValue(it.key())));
        out.append(':');
        const auto list = lists.constFind(it.key());
        if (list != lists.constEnd())
            out.append(list->text());
        else
            out.append(compact(it.value()));
    }
    out.append('}');
    return out;
}

} // namespace PreferencesFile
