/*
 * Reads the rest of a file into a buffer advised before its first touch, with readAll() covering
 * unknown sizes and late growth.
 */
#include "core/utils/LargePages.h"

#include <QFile>

#include <cstdint>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

void adviseLargePages(void *data, qsizetype size)
{
#if defined(Q_OS_LINUX)
    constexpr std::uintptr_t kLargePage = 2 * 1024 * 1024;
    if (size <= 0)
        return;
    // The start rounds up and the end down: 4 MiB of data at address 3 MiB gives 4 to 6 MiB, one
    // large page. A span holding none leaves end <= begin.
    const std::uintptr_t begin = (std::uintptr_t(data) + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (std::uintptr_t(data) + std::uintptr_t(size)) & ~(kLargePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

QByteArray readRestOfFile(QFile &file)
{
    const qint64 size = file.size() - file.pos();
    if (size <= 0)
        return file.readAll();
    QByteArray data(size, Qt::Uninitialized);
    adviseLargePages(data.data(), size);
    const qint64 read = file.read(data.data(), size);
    if (read <= 0)
        return {};
    data.truncate(read);
    if (read == size && !file.atEnd())
        data.append(file.readAll()); // it grew while being read
    return data;
}
