#pragma once

#include "core/models/MediaEnums.h"

#include <QString>

// The texts of the host account dialogs and of the prompt in front of a host file. These are
// written in Vietnamese only: accounts are entered on the phone, whose wording the desktop keeps.
struct HostAccountTexts {
    QString title;            // the dialog's title
    QString connected;        // the line above the connected account
    QString noSuggestion;     // nothing connected and nothing synced from the cloud
    QString chooseSuggestion; // nothing connected, a synced account offered
    QString cardTitle;        // the heading of the suggestion card
    QString removeLabel;      // the remove button
    QString promptTitle;      // the prompt in front of a host file (Fshare and PikPak)
    QString promptText;

    // The texts of an account host (fshare, pikpak or webdav).
    static const HostAccountTexts &of(SourceHost host);

    static const QString &promptClose();  // the prompt's "no"
    static const QString &promptUpdate(); // the prompt's "yes"
};
