/*
 * Packs messages into length-prefixed frames and cuts them out of a receive buffer again. A reader
 * appends what arrives and calls the parser repeatedly, since a frame may come in pieces.
 */
#include "app/InstanceMessages.h"

#include <QtEndian>

namespace InstanceMessages {

namespace {

bool knownKind(char kind)
{
    switch (Kind(kind)) {
    case Kind::link:
    case Kind::play:
    case Kind::command:
    case Kind::end:
    case Kind::answer:
    case Kind::progress:
    case Kind::done:
        return true;
    }
    return false;
}

} // namespace

QByteArray encode(Kind kind, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray frame(4, '\0');
    // The length counts the kind byte too: the text "ab" gives length 3 and a frame of 7 bytes.
    qToBigEndian<quint32>(quint32(utf8.size() + 1), frame.data());
    frame += char(kind);
    frame += utf8;
    return frame;
}

Taken take(QByteArray &buffer)
{
    Taken taken;
    qsizetype at = 0;
    while (buffer.size() - at >= 4) {
        const quint32 length = qFromBigEndian<quint32>(buffer.constData() + at);
        // Zero leaves no room for the kind byte, and is tested first because length - 1 would wrap
        // around.
        if (length == 0 || length - 1 > quint32(kMaxText)) {
            taken.malformed = true;
            break;
        }
        if (buffer.size() - at - 4 < qsizetype(length))
            break;
        const char kind = buffer.at(at + 4);
        if (!knownKind(kind)) {
            taken.malformed = true;
            break;
        }
        taken.messages.append({Kind(kind), QString::fromUtf8(buffer.constData() + at + 5, qsizetype(length) - 1)});
        at += 4 + qsizetype(length);
    }
    // Messages before a malformed frame are still returned; the bad frame stays in the buffer.
    buffer.remove(0, at);
    return taken;
}

} // namespace InstanceMessages
