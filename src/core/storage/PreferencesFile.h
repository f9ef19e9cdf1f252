#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// The text of the preferences file. Its bulk is a few long lists of strings (the library's records,
// each a JSON text of its own), and turning those into values was most of the cost of opening the
// file, on the interface thread before the first frame. Such lists are therefore kept as their text
// when the file is read, and decoded only when someone reads them, on whatever thread that is.
namespace PreferencesFile {

// Takes the strings of a list one at a time, without the list ever being held as a whole.
class Utf8ListSink {
public:
    virtual ~Utf8ListSink() = default;
    // Before the first string: how many follow, and about how many bytes they hold together.
    virtual void expect(qsizetype count, qsizetype bytes)
    {
        Q_UNUSED(count);
        Q_UNUSED(bytes);
    }
    // One string as UTF-8, in a buffer that is reused for the next: copy what must outlive the call.
    virtual void take(const QByteArray &utf8) = 0;
};

// A list kept as its JSON text: a slice of the file it was read from.
class ListText {
public:
    ListText() = default;
    // `count`: how many strings the list holds, when known (a hint for the room to make).
    ListText(QByteArray document, qsizetype begin, qsizetype length, qsizetype count = 0);

    QByteArrayView text() const { return QByteArrayView(m_document).sliced(m_begin, m_length); }
    // The strings of a text `split` kept; nothing for any other text. Safe on any thread.
    std::optional<QStringList> decode() const;
    // The same strings as UTF-8, handed to `sink` one at a time. False for any other text, possibly
    // after some strings were handed over (a list that `split` kept was read whole once and never fails).
    bool decodeUtf8Into(Utf8ListSink &sink) const;

private:
    QByteArray m_document; // shared by every list of one file
    qsizetype m_begin = 0;
    qsizetype m_length = 0;
    qsizetype m_count = 0;
};

struct Split {
    // The document with each kept list replaced by an empty list. The toolkit's JSON reader reads
    // and checks this as it would have read the whole: a kept list is always well-formed.
    QByteArray rest;
    QHash<QString, ListText> lists;
};

// Keeps each top-level list of at least `minimumLength` bytes whose items are all plain strings
// (valid UTF-8, no control characters, no "\u" escapes; anything rarer stays with the toolkit's
// reader). A document of another shape, or one that is not well-formed at the top level, is
// answered whole with no list kept.
Split split(const QByteArray &document, qsizetype minimumLength);

// The compact JSON text of `values` with the kept lists' texts in place of their values.
QByteArray compose(const QJsonObject &values, const QHash<QString, ListText> &lists);

} // namespace PreferencesFile
