#include "core/net/CurlApi.h"

#include "core/platform/RuntimeLibrary.h"

namespace {

using Loaded = RuntimeLibrary::Loaded<CurlApi>;

Loaded loadLibrary()
{
    Loaded loaded;
    using RuntimeLibrary::resolve;
    // File names of the libcurl 4 ABI: Linux, then Windows builds.
    QLibrary *library = RuntimeLibrary::openFirst(
        {{QStringLiteral("curl"), 4}, {QStringLiteral("libcurl-x64")}, {QStringLiteral("libcurl")}},
        QStringLiteral("libcurl"), &loaded.error);
    if (!library)
        return loaded;
    QString missing;
    CurlApi &a = loaded.api;
    resolve(*library, "curl_global_init", a.global_init, &missing);
    resolve(*library, "curl_easy_init", a.easy_init, &missing);
    resolve(*library, "curl_easy_cleanup", a.easy_cleanup, &missing);
    resolve(*library, "curl_easy_reset", a.easy_reset, &missing);
    resolve(*library, "curl_easy_setopt", a.easy_setopt, &missing);
    resolve(*library, "curl_easy_perform", a.easy_perform, &missing);
    resolve(*library, "curl_easy_getinfo", a.easy_getinfo, &missing);
    resolve(*library, "curl_easy_strerror", a.easy_strerror, &missing);
    resolve(*library, "curl_slist_append", a.slist_append, &missing);
    resolve(*library, "curl_slist_free_all", a.slist_free_all, &missing);
    if (!missing.isEmpty()) {
        loaded.error = RuntimeLibrary::lacksFunction(*library, missing);
        return loaded;
    }
    if (const CURLcode code = a.global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        loaded.error = QStringLiteral("%1 could not be initialised (%2)")
                           .arg(library->fileName(), QString::fromUtf8(a.easy_strerror(code)));
        return loaded;
    }
    loaded.ok = true;
    return loaded;
}

} // namespace

const CurlApi *CurlApi::load(QString *error)
{
    return RuntimeLibrary::loadOnce(&loadLibrary, error);
}
