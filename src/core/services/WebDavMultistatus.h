#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <exception>

// A multistatus answer that is not well-formed XML (or uses a namespace prefix it never declares).
// Carries the XML reader's own description; the WebDAV client turns it into a sentence for the user.
class XmlFormatError : public std::exception {
public:
    explicit XmlFormatError(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// The reader of a WebDAV server's multistatus answer to a folder listing (PROPFIND, depth 1). One
// pass over the document, no recursion, linear in its input; documents nested deeper than any real
// answer are refused, and a response with a field longer than any real one is left out.
namespace WebDavMultistatus {

struct Entry {
    QString serverPath; // absolute and percent-decoded, without a final "/"
    QString name; // the last segment of the path
    bool isCollection = false;
    qint64 size = 0; // 0 when the server gives none that reads as a number
};

// The entries of the answer for `requestedPath`, in document order, without the folder itself and
// the server's hidden and housekeeping entries. Throws XmlFormatError for malformed XML.
QList<Entry> read(const QByteArray &xml, const QString &requestedPath);

// The path without one final "/", unless it is one character or shorter.
QString stripTrailingSlash(const QString &path);

} // namespace WebDavMultistatus
