/*
 * Picks the texts of a host account dialog by host and holds the two button texts of the prompt.
 * The sets and strings are function-local statics, so callers get references to one shared copy
 * that stays valid until the statics are destroyed at program exit.
 */
#include "features/host_accounts/HostAccountTexts.h"

#include "core/l10n/FixedTexts.h"

const HostAccountTexts &HostAccountTexts::of(SourceHost host)
{
    // The first call builds all three sets, whichever host it asks for; later calls just pick one.
    static const HostAccountTexts fshare{
        .title = FixedTexts::fshareAccountTitle(),
        .connected = FixedTexts::fshareAccountConnected(),
        .noSuggestion = FixedTexts::fshareAccountNoSuggestion(),
        .chooseSuggestion = FixedTexts::fshareAccountChooseSuggestion(),
        .cardTitle = FixedTexts::cloudAccountCardTitle(),
        .removeLabel = FixedTexts::removeAccountLabel(),
        .promptTitle = FixedTexts::fshareAccountPromptTitle(),
        .promptText = FixedTexts::fshareAccountPromptText(),
    };
    static const HostAccountTexts pikpak{
        .title = FixedTexts::pikpakAccountTitle(),
        .connected = FixedTexts::pikpakAccountConnected(),
        .noSuggestion = FixedTexts::pikpakAccountNoSuggestion(),
        .chooseSuggestion = FixedTexts::pikpakAccountChooseSuggestion(),
        .cardTitle = FixedTexts::cloudAccountCardTitle(),
        .removeLabel = FixedTexts::removeAccountLabel(),
        .promptTitle = FixedTexts::pikpakAccountPromptTitle(),
        .promptText = FixedTexts::pikpakAccountPromptText(),
    };
    // WebDAV has its own card title and remove label, while the other two share the cloud ones.
    // Its prompt texts stay null strings.
    static const HostAccountTexts webdav{
        .title = FixedTexts::webdavAccountTitle(),
        .connected = FixedTexts::webdavAccountConnected(),
        .noSuggestion = FixedTexts::webdavAccountNoSuggestion(),
        .chooseSuggestion = FixedTexts::webdavAccountChooseSuggestion(),
        .cardTitle = FixedTexts::webdavAccountCardTitle(),
        .removeLabel = FixedTexts::webdavAccountRemoveLabel(),
        .promptTitle = {},
        .promptText = {},
    };
    switch (host) {
    case SourceHost::fshare:
        return fshare;
    case SourceHost::pikpak:
        return pikpak;
    // A host without a case of its own gets the WebDAV texts and no error, so a new account host
    // needs both a set and a case here.
    default:
        return webdav;
    }
}

const QString &HostAccountTexts::promptClose()
{
    static const QString text = FixedTexts::accountPromptClose();
    return text;
}

const QString &HostAccountTexts::promptUpdate()
{
    static const QString text = FixedTexts::accountPromptUpdate();
    return text;
}
