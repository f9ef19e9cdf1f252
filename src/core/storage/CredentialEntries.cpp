/*
 * Ties each credential entry to the TokenStorage getter that fills it. The constructor reads
 * nothing: it only hands every entry a function that starts the read when called.
 */
#include "core/storage/CredentialEntries.h"

#include "core/storage/TokenStorage.h"

#include <QPointer>

namespace {

// A read of the storage that answers none once the storage is gone.
template<typename T>
typename AsyncValue<std::optional<T>>::Compute reader(TokenStorage *storage,
                                                      QCoro::Task<std::optional<T>> (TokenStorage::*read)())
{
    // The function may be called after the storage is destroyed, hence the QPointer. Both captures
    // live in the closure, not in the coroutine's frame, and are used before the co_await can
    // suspend.
    return [storage = QPointer<TokenStorage>(storage), read]() -> QCoro::Task<std::optional<T>> {
        if (!storage)
            co_return std::nullopt;
        co_return co_await (storage.data()->*read)();
    };
}

} // namespace

CredentialEntries::CredentialEntries(TokenStorage *storage)
    : fshare(reader<EmailCredentials>(storage, &TokenStorage::getFshareCredentials))
    , pikpak(reader<EmailCredentials>(storage, &TokenStorage::getPikPakCredentials))
    , webdav(reader<WebDavCredentials>(storage, &TokenStorage::getWebDavCredentials))
    , fshareSuggested(reader<EmailCredentials>(storage, &TokenStorage::getSuggestedFshareCredentials))
    , pikpakSuggested(reader<EmailCredentials>(storage, &TokenStorage::getSuggestedPikPakCredentials))
{
}
