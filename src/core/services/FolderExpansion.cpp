/*
 * Awaits the listings one by one, so the result follows the input order and not the order in which
 * they finish.
 */
#include "core/services/FolderExpansion.h"

#include <exception>

namespace FolderExpansion {

QCoro::Task<QList<MediaFile>> joinInOrder(std::vector<QCoro::Task<QList<MediaFile>>> listings)
{
    QList<MediaFile> files;
    std::exception_ptr firstFailure;
    for (QCoro::Task<QList<MediaFile>> &listing : listings) {
        try {
            files.append(co_await std::move(listing));
        } catch (...) {
            // Throwing here would leave the loop with later listings not yet awaited.
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    }
    if (firstFailure)
        std::rethrow_exception(firstFailure);
    co_return files;
}

} // namespace FolderExpansion
