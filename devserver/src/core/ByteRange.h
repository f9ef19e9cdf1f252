#pragma once

#include <QByteArray>
#include <QtGlobal>

// What a Range header asks of a file: the whole file (no header, a list of ranges or anything
// unreadable, as RFC 9110 allows), one part of it, or nothing it has (416).
struct ByteRange {
    enum class Kind { Whole, Part, Unsatisfiable };
    Kind kind = Kind::Whole;
    qint64 first = 0; // with Part: the first and the last byte, both inclusive
    qint64 last = -1;

    static ByteRange of(const QByteArray &rangeHeader, qint64 size);
};
