#pragma once

#include "core/l10n/AppStringFields.h"

#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>

struct AppSettings;

// Every translatable text of the interface, one immutable record per language. Screens name a
// text by its field; texts with a number or a name in them are the methods below.
//
// The two constant tables hold two texts as templates: "{makerDomain}" and "{supportEmail}" stand
// for deployment settings and are filled by withSettings(). "{email}" and "{error}" stay literal:
// the screen showing such a text puts the value in.
struct AppStrings {
#define CIRAVO_APP_STRINGS_DECLARE(name) const QString name;
#define CIRAVO_APP_STRINGS_DECLARE_KEYWORD(cppName, qmlName) const QString cppName;
    CIRAVO_APP_STRING_FIELDS(CIRAVO_APP_STRINGS_DECLARE, CIRAVO_APP_STRINGS_DECLARE_KEYWORD)
#undef CIRAVO_APP_STRINGS_DECLARE
#undef CIRAVO_APP_STRINGS_DECLARE_KEYWORD

#define CIRAVO_APP_STRINGS_COUNT(...) +1
    static constexpr std::size_t kFieldCount = 0 CIRAVO_APP_STRING_FIELDS(CIRAVO_APP_STRINGS_COUNT, CIRAVO_APP_STRINGS_COUNT);
#undef CIRAVO_APP_STRINGS_COUNT

    // A field by the name screens use (the QML name), for code that walks the whole table.
    struct Field {
        const char *name;
        const QString AppStrings::*member;
    };
    static const std::array<Field, kFieldCount> &fields();

    static const AppStrings &english();
    static const AppStrings &vietnamese();

    // This table with the setting placeholders filled in.
    AppStrings withSettings(const AppSettings &settings) const;

    bool isVietnamese() const { return languageCode == u"vi"; }

    QString nAdded(int n) const;
    QString nEpisodes(int n) const;
    QString nextEpisodeInN(int n) const;
    QString fileAdded(const QString &name) const;
    QString unsupportedFormat(const QString &extension) const;
    QString addNItems(int n) const;
    QString nItems(int n) const;
    QString nEpisodesLoaded(int n) const;
    QString nSelected(int n) const;
};

// The table for a language code: Vietnamese exactly for "vi", English for every other code.
const AppStrings &l10n(QStringView languageCode);
