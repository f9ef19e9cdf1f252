#pragma once

#include <QByteArray>
#include <QtGlobal>

class QFile;

// Memory that is written once in bulk (a file read whole, a burst of records) costs a fault per
// page as it is first touched; where faults are expensive (virtual machines), that was most of the
// time spent reading a large library. Backing such memory with large pages (2 MiB on x86-64) takes
// one fault for each instead of 512.

// Asks the system to back the whole large pages inside [data, data + size) with large pages, where
// it has them (Linux). Pages the span only partly covers are left alone, so nothing outside the
// span is affected. Elsewhere it does nothing.
void adviseLargePages(void *data, qsizetype size);

// The rest of an open file, read in one step into one buffer backed by large pages where it can
// be. Files that do not know their size (such as the system's own) are read as they come. Empty
// when nothing could be read.
QByteArray readRestOfFile(QFile &file);
