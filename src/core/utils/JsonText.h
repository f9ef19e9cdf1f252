#pragma once

#include <QByteArrayView>
#include <QJsonValue>
#include <QLatin1String>
#include <QString>
#include <QVarLengthArray>

class JsonTextArray;
class JsonTextDocument;
class JsonTextObject;

// One value of a JsonTextDocument, decoded only when asked for. Its functions answer as QJsonValue's
// of the same name answer for the value QJsonDocument reads from the same text, so that code written
// against either reads both. Valid while its document lives.
class JsonTextValue {
public:
    JsonTextValue() = default; // undefined, as the value of a missing key

    bool isUndefined() const { return !m_document; }
    bool isNull() const;
    bool isBool() const;
    bool isDouble() const; // any number, as QJsonValue calls them
    bool isString() const;
    bool isArray() const;
    bool isObject() const;

    bool toBool() const;
    double toDouble() const;
    QString toString() const; // empty for a value of another type
    JsonTextObject toObject() const; // empty for a value of another type
    JsonTextArray toArray() const; // empty for a value of another type
    // The same value as QJsonDocument reads it (objects and arrays are read by QJsonDocument).
    QJsonValue toJsonValue() const;

private:
    friend class JsonTextArray;
    friend class JsonTextDocument;
    friend class JsonTextObject;
    JsonTextValue(const JsonTextDocument *document, qsizetype node) : m_document(document), m_node(node) {}

    const JsonTextDocument *m_document = nullptr;
    qsizetype m_node = 0;
};

class JsonTextObject {
public:
    // One member of an object: its key, decoded only when asked for, and its value.
    class Member {
    public:
        bool keyIs(QLatin1String key) const;
        QString key() const;
        JsonTextValue value() const { return JsonTextValue(m_document, m_keyNode + 1); }

    private:
        friend class JsonTextObject;
        Member(const JsonTextDocument *document, qsizetype keyNode) : m_document(document), m_keyNode(keyNode) {}
        const JsonTextDocument *m_document;
        qsizetype m_keyNode;
    };

    JsonTextObject() = default;
    // The value of the last member named `key` (QJsonDocument keeps the last of repeated keys).
    JsonTextValue value(QLatin1String key) const;
    // Calls visit(Member) for each member in the order the text holds them, repeated keys included.
    template <typename Visit>
    void forEachMember(Visit &&visit) const;

private:
    friend class JsonTextValue;
    JsonTextObject(const JsonTextDocument *document, qsizetype node) : m_document(document), m_node(node) {}

    const JsonTextDocument *m_document = nullptr;
    qsizetype m_node = 0;
};

class JsonTextArray {
public:
    class const_iterator {
    public:
        JsonTextValue operator*() const { return JsonTextValue(m_document, m_node); }
        const_iterator &operator++();
        bool operator==(const const_iterator &other) const { return m_node == other.m_node; }
        bool operator!=(const const_iterator &other) const { return m_node != other.m_node; }

    private:
        friend class JsonTextArray;
        const_iterator(const JsonTextDocument *document, qsizetype node) : m_document(document), m_node(node) {}
        const JsonTextDocument *m_document;
        qsizetype m_node;
    };

    JsonTextArray() = default;
    qsizetype size() const;
    const_iterator begin() const;
    const_iterator end() const;

private:
    friend class JsonTextValue;
    JsonTextArray(const JsonTextDocument *document, qsizetype node) : m_document(document), m_node(node) {}

    const JsonTextDocument *m_document = nullptr;
    qsizetype m_node = 0;
};

// UTF-8 JSON text read without building QJsonValues: one pass checks the whole text and notes where
// each value lies; values are decoded when read. It takes on only texts it reads exactly as
// QJsonDocument does: a top-level object, well-formed UTF-8, not too deeply nested, no byte order
// mark where QJsonDocument treats one specially. Any other text (whether QJsonDocument would take it
// or not) is left to QJsonDocument: isObject() is false. The text must outlive the document.
class JsonTextDocument {
public:
    explicit JsonTextDocument(QByteArrayView text);
    JsonTextDocument(const JsonTextDocument &) = delete; // values point into it
    JsonTextDocument &operator=(const JsonTextDocument &) = delete;

    bool isObject() const { return !m_nodes.isEmpty(); }
    JsonTextValue root() const { return isObject() ? JsonTextValue(this, 0) : JsonTextValue(); }

    // One value, string or key, or array or object, in the order the text holds them. A container is
    // followed by its contents: an object's members as key and value, an array's elements.
    struct Node {
        enum class Kind : quint8 { null, boolean, number, string, array, object };
        Kind kind;
        bool flag; // boolean: its value; string: holds escapes; number: held as an integer
        qint32 begin; // first byte (the opening quote or bracket)
        qint32 end; // past the last byte
        qint32 next; // the node after this one and its contents
        qint32 count; // members or elements of a container
        union {
            qint64 integer;
            double real;
            quint64 keyHash; // a key without escapes: the hash of its bytes, to pass over other keys quickly
        };
    };

private:
    friend class JsonTextArray;
    friend class JsonTextObject;
    friend class JsonTextValue;
    friend struct JsonTextScanner;

    const Node &node(qsizetype index) const { return m_nodes[index]; }
    QByteArrayView bytes(const Node &node) const { return m_text.sliced(node.begin, node.end - node.begin); }
    QString decodeString(const Node &node) const;
    bool keyEquals(const Node &node, QLatin1String key) const;

    QByteArrayView m_text;
    QVarLengthArray<Node, 40> m_nodes; // enough for a film without touching the heap
};

template <typename Visit>
void JsonTextObject::forEachMember(Visit &&visit) const
{
    if (!m_document)
        return;
    qsizetype child = m_node + 1;
    const qint32 count = m_document->node(m_node).count;
    for (qint32 i = 0; i < count; ++i) {
        visit(Member(m_document, child));
        child = m_document->node(child + 1).next;
    }
}
