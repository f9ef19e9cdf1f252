#pragma once

#include "core/storage/Credentials.h"
#include "core/utils/AsyncValue.h"

#include <optional>

class TokenStorage;

// The stored and suggested host accounts as the container keeps them: read once, kept until
// whoever changes them invalidates the entry.
struct CredentialEntries {
    explicit CredentialEntries(TokenStorage *storage);

    AsyncValue<std::optional<EmailCredentials>> fshare;
    AsyncValue<std::optional<EmailCredentials>> pikpak;
    AsyncValue<std::optional<WebDavCredentials>> webdav;
    AsyncValue<std::optional<EmailCredentials>> fshareSuggested;
    AsyncValue<std::optional<EmailCredentials>> pikpakSuggested;
};
