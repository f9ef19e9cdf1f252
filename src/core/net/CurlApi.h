#pragma once

#include <QString>
#include <curl/curl.h>

// The libcurl functions the download transport uses, resolved at run time from the shared library
// on the first download. Linking libcurl would load it and the dozen libraries it needs (TLS,
// HTTP/2, directory and Kerberos clients) at every start, before the first frame, for a feature
// most runs never use; a machine without it still starts, and only downloads fail, with the reason.
struct CurlApi {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_reset) easy_reset;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;

    // The table, loaded (and the library initialised for the process) once, on any thread; null
    // with *error set when libcurl is missing or lacks a function.
    static const CurlApi *load(QString *error = nullptr);
};
