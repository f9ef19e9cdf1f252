/*
 * Wires the window-free services together and owns them. Each accessor passes its slot to lazy
 * with a small maker, and the maker calls the accessors of what the new service needs, so asking
 * for one builds the rest first: downloads bring in the resolver and the library, the resolver
 * brings in the API client and token storage, and so on down to the preferences store. Returned
 * pointers stay the container's property. lazy checks and fills a slot without a lock, so two
 * threads must not call the accessors at once.
 */
#include "app/services/CoreServices.h"

#include "core/library/LibraryThread.h"
#include "core/net/ApiClient.h"
#include "core/net/FirebaseTokenService.h"
#include "core/net/SessionRefresh.h"
#include "core/services/AuthService.h"
#include "core/services/DeviceIdService.h"
#include "core/services/DeviceTypeService.h"
#include "core/services/FileDownloadService.h"
#include "core/services/FirebaseSyncService.h"
#include "core/services/FshareVipSession.h"
#include "core/services/LoginCodeService.h"
#include "core/services/ResolverService.h"
#include "core/services/VerifyDeviceService.h"
#include "core/services/WebDavResolverService.h"
#include "core/storage/CredentialEntries.h"
#include "core/storage/PreferencesStore.h"
#include "core/storage/TokenStorage.h"
#include "core/theme/LocaleNotifier.h"
#include "core/theme/ThemeModeNotifier.h"

CoreServices::CoreServices(AppSettings settings, AppPaths paths, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_paths(std::move(paths))
{
}

// Services are handed plain pointers to one another, so each must be gone before anything it was
// given. A slot that was not used is empty and its reset does nothing. reset() empties a slot
// before deleting the object, so a destructor that asked for an already reset service would build
// a new one in mid-shutdown.
CoreServices::~CoreServices()
{
    // Services go in reverse order of their making; the preferences store goes last so that
    // services may still write while they shut down.
    m_fileDownloadService.reset();
    m_webdavResolverService.reset();
    m_resolverService.reset();
    m_firebaseSync.reset();
    m_loginCodeService.reset();
    m_authService.reset();
    m_verifyDevice.reset();
    m_credentials.reset();
    m_deviceTypeService.reset();
    m_deviceIdService.reset();
    m_apiClient.reset();
    m_sessionRefresh.reset();
    m_tokenStorage.reset();
    m_firebaseTokenService.reset();
    m_locale.reset();
    m_themeMode.reset();
    m_library.reset(); // writes what was asked for before it ends
    m_preferences.reset();
}

PreferencesStore *CoreServices::preferences()
{
    return lazy(m_preferences, [this] { return std::make_unique<PreferencesStore>(m_paths.preferencesFile()); });
}

LibraryThread *CoreServices::library()
{
    // A slot stays empty until its maker returns, so a service whose making led back to its own
    // accessor would recurse without end. This chain stops at preferences(), which needs no other
    // service.
    return lazy(m_library, [this] { return std::make_unique<LibraryThread>(m_paths.libraryFile(), preferences()); });
}

ThemeModeNotifier *CoreServices::themeMode()
{
    return lazy(m_themeMode, [] { return std::make_unique<ThemeModeNotifier>(); });
}

LocaleNotifier *CoreServices::locale()
{
    return lazy(m_locale, [this] { return std::make_unique<LocaleNotifier>(preferences()); });
}

QString CoreServices::mediaCacheDir() const
{
    return m_paths.dataDir() + QStringLiteral("/media-cache");
}

FirebaseTokenService *CoreServices::firebaseTokenService()
{
    return lazy(m_firebaseTokenService, [this] { return std::make_unique<FirebaseTokenService>(m_settings); });
}

TokenStorage *CoreServices::tokenStorage()
{
    return lazy(m_tokenStorage, [this] {
        // The service name is "Ciravo" for the platform's standard data dir and "Ciravo-" plus
        // twelve hex digits for another, so a run on a temporary dir files its secrets under a
        // different name.
        return std::make_unique<TokenStorage>(m_paths.secureStoreService(), preferences());
    });
}

SessionRefresh *CoreServices::sessionRefresh()
{
    return lazy(m_sessionRefresh, [this] {
        return std::make_unique<SessionRefresh>(tokenStorage(), firebaseTokenService());
    });
}

ApiClient *CoreServices::apiClient()
{
    return lazy(m_apiClient, [this] {
        return std::make_unique<ApiClient>(m_settings, tokenStorage(), sessionRefresh(), preferences());
    });
}

DeviceIdService *CoreServices::deviceIdService()
{
    return lazy(m_deviceIdService, [this] { return std::make_unique<DeviceIdService>(preferences()); });
}

DeviceTypeService *CoreServices::deviceTypeService()
{
    return lazy(m_deviceTypeService, [] { return std::make_unique<DeviceTypeService>(); });
}

// The five entries are members of one object, so whichever credentials accessor is called first
// makes them all. The accessors return addresses inside that object, which hold until the
// destructor resets the slot; callers must not delete them.
static CredentialEntries *credentialEntries(std::unique_ptr<CredentialEntries> &slot, TokenStorage *storage)
{
    if (!slot)
        slot = std::make_unique<CredentialEntries>(storage);
    return slot.get();
}

AsyncValue<std::optional<EmailCredentials>> *CoreServices::fshareCredentials()
{
    return &credentialEntries(m_credentials, tokenStorage())->fshare;
}

AsyncValue<std::optional<EmailCredentials>> *CoreServices::pikpakCredentials()
{
    return &credentialEntries(m_credentials, tokenStorage())->pikpak;
}

AsyncValue<std::optional<WebDavCredentials>> *CoreServices::webdavCredentials()
{
    return &credentialEntries(m_credentials, tokenStorage())->webdav;
}

AsyncValue<std::optional<EmailCredentials>> *CoreServices::fshareSuggestedCredentials()
{
    return &credentialEntries(m_credentials, tokenStorage())->fshareSuggested;
}

AsyncValue<std::optional<EmailCredentials>> *CoreServices::pikpakSuggestedCredentials()
{
    return &credentialEntries(m_credentials, tokenStorage())->pikpakSuggested;
}

AsyncValue<DeviceCheckResult> *CoreServices::verifyDevice()
{
    return lazy(m_verifyDevice, [this] {
        // The inner function looks up both services when it runs, not when the value is made. It
        // captures the container, which is one more reason for the destructor to drop this value
        // before the API client and the device id service.
        return std::make_unique<AsyncValue<DeviceCheckResult>>(
            [this] { return VerifyDevice::check(apiClient(), deviceIdService()); });
    });
}

AuthService *CoreServices::authService()
{
    return lazy(m_authService, [this] {
        return std::make_unique<AuthService>(m_settings, apiClient(), tokenStorage(), sessionRefresh(), deviceIdService(),
                                             firebaseTokenService());
    });
}

LoginCodeService *CoreServices::loginCodeService()
{
    return lazy(m_loginCodeService, [this] {
        return std::make_unique<LoginCodeService>(m_settings, apiClient(), firebaseTokenService());
    });
}

FirebaseSyncService *CoreServices::firebaseSync()
{
    return lazy(m_firebaseSync, [this] {
        return std::make_unique<FirebaseSyncService>(m_settings, apiClient(), tokenStorage(), sessionRefresh(),
                                                     firebaseTokenService());
    });
}

ResolverService *CoreServices::resolverService()
{
    return lazy(m_resolverService, [this] {
        return std::make_unique<ResolverService>(apiClient(), tokenStorage());
    });
}

FshareVipSession *CoreServices::fshareSession()
{
    // The first call builds the resolver and all it needs. The pointer must not be used once the
    // resolver has been reset.
    return resolverService()->fshareSession(); // the resolver holds each host's session
}

WebDavResolverService *CoreServices::webdavResolverService()
{
    return lazy(m_webdavResolverService, [this] { return std::make_unique<WebDavResolverService>(tokenStorage()); });
}

QString CoreServices::downloadDir() const
{
    // Only composes the path and creates no folder. Where the platform names no documents folder,
    // AppPaths falls back to the data dir, giving "<data dir>/Documents/Ciravo/downloads".
    return m_paths.documentsDir() + QStringLiteral("/Ciravo/downloads");
}

FileDownloadService *CoreServices::fileDownloadService()
{
    return lazy(m_fileDownloadService, [this] {
        return std::make_unique<FileDownloadService>(resolverService(), library(), downloadDir());
    });
}
