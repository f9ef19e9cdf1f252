// Feeds arbitrary bytes to the reader of the instance socket, in pieces as a socket hands them
// over, and checks that any way of cutting the stream gives the same messages and that every message
// taken reads back from its own encoding.
#include "FuzzCheck.h"
#include "app/InstanceMessages.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    QByteArray whole = input;
    const InstanceMessages::Taken atOnce = InstanceMessages::take(whole);

    // The same bytes in pieces of a length the input itself chooses.
    const qsizetype piece = size > 0 ? 1 + data[0] % 7 : 1;
    QByteArray buffer;
    QList<InstanceMessages::Message> inPieces;
    bool malformed = false;
    for (qsizetype at = 0; at < input.size() && !malformed; at += piece) {
        buffer += input.mid(at, piece);
        const InstanceMessages::Taken taken = InstanceMessages::take(buffer);
        inPieces += taken.messages;
        malformed = taken.malformed;
    }
    fuzzCheck(malformed == atOnce.malformed, "cutting the stream does not change whether it is malformed");
    fuzzCheck(inPieces == atOnce.messages, "cutting the stream does not change its messages");

    QByteArray encoded;
    for (const InstanceMessages::Message &m : atOnce.messages)
        encoded += InstanceMessages::encode(m.kind, m.text);
    QByteArray again = encoded;
    const InstanceMessages::Taken reread = InstanceMessages::take(again);
    fuzzCheck(!reread.malformed && again.isEmpty() && reread.messages == atOnce.messages,
              "messages read back from their own encoding");
    return 0;
}
