/*
 * Turns a JSON text into a flat list of nodes in one recursive pass, then answers lookups from
 * that list and decodes strings on demand. The constructor runs the scanner; when the scan fails
 * or anything but whitespace follows the top object, it empties the list. Value, object and array
 * handles hold a document pointer and a node index, and pass over siblings through a node's next
 * index. The decoding functions do not check bounds or escapes again, because they rely on what
 * the scan has established.
 */
#include "core/utils/JsonText.h"

#include "core/utils/JsonSyntax.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <limits>

using Node = JsonTextDocument::Node;
using Kind = Node::Kind;

namespace {

constexpr int kDepthLimit = 64; // deeper texts are left to QJsonDocument (which allows 1024)

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isByteOrderMark(const unsigned char *p, const unsigned char *end)
{
    return end - p >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF;
}

// The code point of a well-formed UTF-8 sequence of `length` bytes.
char32_t decodeUtf8(const unsigned char *p, int length)
{
    // Two bytes carry 5 + 6 payload bits, three carry 4 + 6 + 6, four carry 3 + 6 + 6 + 6: C3 A9
    // gives 0x03 << 6 | 0x29 = 0xE9.
    switch (length) {
    case 2:
        return char32_t(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
    case 3:
        return char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
    default:
        return char32_t(p[0] & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
    }
}

// The hash a key without escapes is looked up by (64-bit FNV-1a of its bytes).
quint64 keyHashOf(QByteArrayView bytes)
{
    quint64 hash = 14695981039346656037ULL;
    // The cast keeps bytes of 0x80 and above from being sign-extended before the XOR; the product
    // wraps modulo 2^64, as unsigned arithmetic does.
    for (const char c : bytes)
        hash = (hash ^ quint8(c)) * 1099511628211ULL;
    return hash;
}

} // namespace

// Checks the text and fills the document's nodes, following QJsonDocument's reader rule by rule
// where it is laxer than the JSON grammar (numbers such as ".5" or "1.", any character escaped as
// itself, control characters inside strings). Every function answers false for a text it does not
// take on, which may still be one QJsonDocument takes.
struct JsonTextScanner {
    const char *const start;
    const char *p;
    const char *const end;
    // The document's own list, filled in place. An append may move its elements, so container()
    // keeps an index, not a reference, while it reads nested values.
    QVarLengthArray<Node, 40> &nodes;

    void skipSpace()
    {
        while (p != end && JsonSyntax::isSpace(*p))
            ++p;
    }

    // Appends a zeroed node for what starts at `from`; its end and next index are unknown until
    // close().
    qsizetype add(Kind kind, const char *from)
    {
        Node node{};
        node.kind = kind;
        node.begin = qint32(from - start);
        nodes.append(node);
        return nodes.size() - 1;
    }

    // Completes a node once p stands just past its last byte and its contents have been appended;
    // only then is the list's size the index of the node that follows.
    void close(qsizetype index, qint32 count = 0)
    {
        Node &node = nodes[index];
        node.end = qint32(p - start);
        node.next = qint32(nodes.size());
        node.count = count;
    }

    bool value(int depth)
    {
        if (p == end)
            return false;
        switch (*p) {
        case '"':
            return string(false);
        case '{':
            return container(Kind::object, depth + 1);
        case '[':
            return container(Kind::array, depth + 1);
        case 't':
            return literal("true", Kind::boolean, true);
        case 'f':
            return literal("false", Kind::boolean, false);
        case 'n':
            return literal("null", Kind::null, false);
        default:
            return number();
        }
    }

    bool literal(QByteArrayView word, Kind kind, bool flag)
    {
        if (!QByteArrayView(p, end - p).startsWith(word))
            return false;
        const qsizetype index = add(kind, p);
        nodes[index].flag = flag;
        p += word.size();
        close(index);
        return true;
    }

    // An object's members or an array's elements, at its opening bracket.
    bool container(Kind kind, int depth)
    {
        // Checked before going deeper, so the limit also bounds the recursion: the top object is
        // depth 1, and a 65th nested level is refused.
        if (depth > kDepthLimit)
            return false;
        const bool isObject = kind == Kind::object;
        const char closing = isObject ? '}' : ']';
        const qsizetype index = add(kind, p++);
        qint32 count = 0;
        skipSpace();
        // An empty container ends here, since the loop below expects a member or element first;
        // that is also why a comma right before the closing bracket is refused.
        if (p != end && *p == closing) {
            ++p;
            close(index);
            return true;
        }
        for (;;) {
            if (isObject && !key())
                return false;
            if (!value(depth))
                return false;
            ++count;
            skipSpace();
            if (p == end)
                return false;
            if (*p == closing)
                break;
            if (*p != ',')
                return false;
            ++p;
            skipSpace();
        }
        ++p;
        close(index, count);
        return true;
    }

    // A member's key and the colon after it, up to its value.
    bool key()
    {
        if (p == end || *p != '"' || !string(true))
            return false;
        // string() has just appended the key as the last node. Its range includes both quotes,
        // hence the + 1 and - 2. An escaped key gets no hash, because its raw bytes differ from
        // its decoded name.
        Node &key = nodes.back();
        if (!key.flag)
            key.keyHash = keyHashOf(QByteArrayView(start + key.begin + 1, key.end - key.begin - 2));
        skipSpace();
        if (p == end || *p != ':')
            return false;
        ++p;
        skipSpace();
        return true;
    }

    // QJsonDocument drops a byte order mark that starts a string without escapes and keeps it
    // elsewhere; in a key it answers the key without the mark but looks it up with it. Strings
    // that start with one, and keys that hold one, are left to it.
    bool string(bool isKey)
    {
        const qsizetype index = add(Kind::string, p);
        const auto *u = reinterpret_cast<const unsigned char *>(p + 1);
        const auto *uend = reinterpret_cast<const unsigned char *>(end);
        if (isByteOrderMark(u, uend))
            return false;
        bool escaped = false;
        while (u != uend && *u != '"') {
            const unsigned char c = *u;
            if (c == '\\') {
                escaped = true;
                if (uend - u < 2 || u[1] >= 0x80) // QJsonDocument takes a lone byte as a code point
                    return false;
                // Six bytes: the backslash, the u and four hex digits. Surrogates are not paired
                // here; decodeString() passes each unit on as written.
                if (u[1] == 'u') {
                    if (uend - u < 6)
                        return false;
                    for (int i = 2; i < 6; ++i) {
                        if (hexValue(u[i]) < 0)
                            return false;
                    }
                    u += 6;
                } else {
                    u += 2;
                }
            } else if (c < 0x80) {
                ++u;
            } else {
                const int length = JsonSyntax::utf8SequenceLength(u, uend);
                if (length == 0 || (isKey && isByteOrderMark(u, uend)))
                    return false;
                u += length;
            }
        }
        if (u == uend)
            return false;
        p = reinterpret_cast<const char *>(u + 1);
        nodes[index].flag = escaped;
        close(index);
        return true;
    }

    bool number()
    {
        const char *from = p;
        bool isInt = true;
        if (p != end && *p == '-')
            ++p;
        if (p != end && *p == '0') {
            ++p;
        } else {
            while (p != end && isDigit(*p))
                ++p;
        }
        if (p != end && *p == '.') {
            ++p;
            // A fraction of zeros alone, as in "1.0", leaves isInt true; the integer conversion
            // then fails on the point, and the double path below still stores the integer 1.
            for (; p != end && isDigit(*p); ++p)
                isInt = isInt && *p == '0';
        }
        if (p != end && (*p == 'e' || *p == 'E')) {
            isInt = false;
            ++p;
            if (p != end && (*p == '-' || *p == '+'))
                ++p;
            while (p != end && isDigit(*p))
                ++p;
        }
        if (p == end)
            return false;

        // The conversions QJsonDocument makes: whole numbers are held as integers when they fit.
        const QByteArray text = QByteArray::fromRawData(from, p - from);
        bool ok = false;
        const qint64 integer = isInt ? text.toLongLong(&ok) : 0;
        const qsizetype index = add(Kind::number, from);
        Node &node = nodes[index];
        if (ok) {
            node.flag = true;
            node.integer = integer;
        } else {
            // A byte that starts no number leaves the text empty, and this conversion is what
            // refuses it.
            const double real = text.toDouble(&ok);
            if (!ok)
                return false;
            const QJsonValue asValue(real);
            // toInteger() answers its argument when the value has no exact qint64 form, so two
            // different defaults agree just for whole numbers that fit: 1e3 gives 1000 twice, 1.5
            // gives 0 and 1.
            node.flag = asValue.toInteger(0) == asValue.toInteger(1);
            if (node.flag)
                node.integer = asValue.toInteger();
            else
                node.real = real;
        }
        close(index);
        return true;
    }
};

JsonTextDocument::JsonTextDocument(QByteArrayView text) : m_text(text)
{
    // Node offsets are qint32, so a text too long for them is left without nodes.
    if (text.size() >= std::numeric_limits<qint32>::max())
        return;
    JsonTextScanner scanner{text.data(), text.data(), text.data() + text.size(), m_nodes};
    scanner.skipSpace();
    const bool taken = scanner.p != scanner.end && *scanner.p == '{' && scanner.container(Kind::object, 1);
    scanner.skipSpace();
    // A failed scan leaves partial nodes behind, whose end and next index may be unset. Clearing
    // them is also what makes isObject() false.
    if (!taken || scanner.p != scanner.end)
        m_nodes.clear();
}

QString JsonTextDocument::decodeString(const Node &node) const
{
    const QByteArrayView content = bytes(node).sliced(1, node.end - node.begin - 2);
    if (!node.flag)
        return QString::fromUtf8(content);
    QString out(content.size(), Qt::Uninitialized); // every byte or escape gives at most one unit
    QChar *w = out.data();
    const auto *u = reinterpret_cast<const unsigned char *>(content.data());
    const auto *uend = u + content.size();
    while (u != uend) {
        const unsigned char c = *u;
        if (c == '\\') {
            // Four hex digits make one UTF-16 unit, so an escaped surrogate pair becomes two units
            // in a row that form one character.
            if (u[1] == 'u') {
                *w++ = QChar(char16_t(hexValue(u[2]) << 12 | hexValue(u[3]) << 8 | hexValue(u[4]) << 4 | hexValue(u[5])));
                u += 6;
            } else {
                const char resolved = JsonSyntax::unescaped(char(u[1]));
                *w++ = QLatin1Char(resolved ? resolved : char(u[1])); // others stand for themselves
                u += 2;
            }
        } else if (c < 0x80) {
            *w++ = QLatin1Char(char(c));
            ++u;
        } else {
            const int length = JsonSyntax::utf8SequenceLength(u, uend);
            const char32_t code = decodeUtf8(u, length);
            if (QChar::requiresSurrogates(code)) {
                *w++ = QChar(QChar::highSurrogate(code));
                *w++ = QChar(QChar::lowSurrogate(code));
            } else {
                *w++ = QChar(char16_t(code));
            }
            u += length;
        }
    }
    out.truncate(w - out.constData());
    return out;
}

// An escaped key is decoded first; otherwise the bytes between the quotes are compared directly,
// which relies on ASCII letters having the same bytes in Latin-1 and UTF-8.
bool JsonTextDocument::keyEquals(const Node &node, QLatin1String key) const
{
    if (node.flag)
        return decodeString(node) == key;
    return bytes(node).sliced(1, node.end - node.begin - 2) == QByteArrayView(key.data(), key.size());
}

// A handle without a document is undefined, not null, so it answers false here and in the type
// tests below.
bool JsonTextValue::isNull() const
{
    return m_document && m_document->node(m_node).kind == Kind::null;
}

bool JsonTextValue::isBool() const
{
    return m_document && m_document->node(m_node).kind == Kind::boolean;
}

bool JsonTextValue::isDouble() const
{
    return m_document && m_document->node(m_node).kind == Kind::number;
}

bool JsonTextValue::isString() const
{
    return m_document && m_document->node(m_node).kind == Kind::string;
}

bool JsonTextValue::isArray() const
{
    return m_document && m_document->node(m_node).kind == Kind::array;
}

bool JsonTextValue::isObject() const
{
    return m_document && m_document->node(m_node).kind == Kind::object;
}

bool JsonTextValue::toBool() const
{
    return isBool() && m_document->node(m_node).flag;
}

double JsonTextValue::toDouble() const
{
    if (!isDouble())
        return 0;
    const Node &node = m_document->node(m_node);
    return node.flag ? double(node.integer) : node.real;
}

QString JsonTextValue::toString() const
{
    return isString() ? m_document->decodeString(m_document->node(m_node)) : QString();
}

JsonTextObject JsonTextValue::toObject() const
{
    return isObject() ? JsonTextObject(m_document, m_node) : JsonTextObject();
}

JsonTextArray JsonTextValue::toArray() const
{
    return isArray() ? JsonTextArray(m_document, m_node) : JsonTextArray();
}

QJsonValue JsonTextValue::toJsonValue() const
{
    if (!m_document)
        return QJsonValue(QJsonValue::Undefined);
    const Node &node = m_document->node(m_node);
    switch (node.kind) {
    case Kind::null:
        return QJsonValue(QJsonValue::Null);
    case Kind::boolean:
        return QJsonValue(node.flag);
    case Kind::number:
        return node.flag ? QJsonValue(node.integer) : QJsonValue(node.real);
    case Kind::string:
        return QJsonValue(toString());
    case Kind::array:
    case Kind::object:
        break;
    }
    // The container's bytes are parsed again inside brackets, so that one call serves arrays and
    // objects: {"a":1} becomes [{"a":1}], whose element 0 is the value.
    const QByteArray wrapped = '[' + m_document->bytes(node).toByteArray() + ']';
    return QJsonDocument::fromJson(wrapped).array().at(0);
}

JsonTextValue JsonTextObject::value(QLatin1String key) const
{
    if (!m_document)
        return {};
    JsonTextValue found;
    const Node &object = m_document->node(m_node);
    const quint64 hash = keyHashOf(QByteArrayView(key.data(), key.size()));
    qsizetype child = m_node + 1;
    for (qint32 i = 0; i < object.count; ++i) {
        const qsizetype valueNode = child + 1;
        const Node &member = m_document->node(child);
        // Escaped keys have no hash and go straight to the full comparison; for the others an
        // equal hash is just a hint that the bytes must confirm. The loop does not stop at a
        // match, since {"a":1,"a":2} must answer 2.
        if ((member.flag || member.keyHash == hash) && m_document->keyEquals(member, key))
            found = JsonTextValue(m_document, valueNode);
        // The value's next index jumps over all it contains, so keys of nested objects are not
        // taken for members of this one.
        child = m_document->node(valueNode).next;
    }
    return found;
}

bool JsonTextObject::Member::keyIs(QLatin1String key) const
{
    // Compared byte for byte: hashing `key` would cost more than that for one member.
    return m_document->keyEquals(m_document->node(m_keyNode), key);
}

QString JsonTextObject::Member::key() const
{
    return m_document->decodeString(m_document->node(m_keyNode));
}

// Steps over the element and its contents: in [[1,2],3], counting the outer array as node 0, the
// element at 1 leads to the one at 4.
JsonTextArray::const_iterator &JsonTextArray::const_iterator::operator++()
{
    m_node = m_document->node(m_node).next;
    return *this;
}

qsizetype JsonTextArray::size() const
{
    return m_document ? m_document->node(m_node).count : 0;
}

JsonTextArray::const_iterator JsonTextArray::begin() const
{
    return m_document ? const_iterator(m_document, m_node + 1) : const_iterator(nullptr, 0);
}

// The array's next index equals that of its last element, as both were closed at the same list
// size, so stepping arrives exactly here. Without a document both ends are node 0 and a loop does
// not run.
JsonTextArray::const_iterator JsonTextArray::end() const
{
    return m_document ? const_iterator(m_document, m_document->node(m_node).next) : const_iterator(nullptr, 0);
}
