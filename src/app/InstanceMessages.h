#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The messages of the instance socket, between a later start of the program (or a command line)
// and the running window of the same data dir. Each message is one frame: a 4-byte big-endian
// length, then a kind byte and that many bytes minus one of UTF-8 text. A text can hold any
// character, a line feed included, and never turns into another message.
namespace InstanceMessages {

enum class Kind : char {
    link = 'L', // a `ciravo:` link to open
    play = 'P', // a file or address for the player, in playlist order
    command = 'C', // a command line request ("library-export /path/backup.json")
    end = 'E', // the end of a request: the window acts and answers
    answer = 'A', // the answer to one command, in order
    progress = 'G', // a report of a long command while it runs
    done = 'K', // the end of the answers
};

struct Message {
    Kind kind;
    QString text;
    bool operator==(const Message &other) const { return kind == other.kind && text == other.text; }
};

// Longest text of one message; a peer that announces more is dropped.
constexpr qsizetype kMaxText = 64 * 1024;

QByteArray encode(Kind kind, const QString &text = QString());

struct Taken {
    QList<Message> messages;
    bool malformed = false; // an unknown kind or a length out of bounds: drop the peer
};
// Takes the whole messages from the front of `buffer`, leaving a partial one there.
Taken take(QByteArray &buffer);

} // namespace InstanceMessages
