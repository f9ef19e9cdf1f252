/*
 * Picks the text to show for an account by the kind of credentials held.
 */
#include "features/host_accounts/HostAccount.h"

QString accountLabel(const HostCredentials &credentials)
{
    if (const auto *email = std::get_if<EmailCredentials>(&credentials))
        return email->email;
    return std::get<WebDavCredentials>(credentials).serverUrl;
}
