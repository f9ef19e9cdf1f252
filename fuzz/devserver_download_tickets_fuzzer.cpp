// Feeds arbitrary text, as the ticket of a download address of the development back end, to its
// ticket check: no ticket it did not sign opens a file, and a ticket it signed opens the file it
// was signed for (the input, as a media path).
#include "FuzzCheck.h"
#include "core/FileServing.h"

#include <QUrl>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const DownloadTickets tickets(QByteArrayLiteral("fuzz-signing-key"));

    QString path;
    const DownloadTickets::Check check = tickets.open(text, &path);
    fuzzCheck(check != DownloadTickets::Check::Valid, "no ticket opens a file without the key's signature");
    fuzzCheck(path.isEmpty(), "a refused ticket names no file");

    // The ticket of a signed link: "<origin>/files/<ticket>/<name>".
    const QString link = tickets.link(QStringLiteral("http://127.0.0.1:9"), text);
    const QString prefix = QStringLiteral("http://127.0.0.1:9/files/");
    fuzzCheck(link.startsWith(prefix), "a link is an address of this server");
    const QString ticket = link.mid(prefix.size()).section(QLatin1Char('/'), 0, 0);
    QString opened;
    fuzzCheck(tickets.open(ticket, &opened) == DownloadTickets::Check::Valid, "a signed ticket opens");
    fuzzCheck(opened == text, "a signed ticket opens the file it was signed for");
    QString other;
    fuzzCheck(DownloadTickets(QByteArrayLiteral("another-key")).open(ticket, &other) == DownloadTickets::Check::Invalid,
              "another key's ticket does not open");
    fuzzCheck(QUrl(link).isValid(), "a link is a valid address");
    return 0;
}
