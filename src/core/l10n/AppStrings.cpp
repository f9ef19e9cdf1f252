/*
 * Builds the interface texts that carry a number or a name and picks the table for a language
 * code. The shared field list is expanded twice here: into pairs of QML name and member pointer
 * for fields(), and into the initializers of a filled copy for withSettings(). The counted texts
 * choose their wording through isVietnamese(), so they follow the table they are called on, not a
 * global language.
 */
#include "core/l10n/AppStrings.h"

#include "core/config/AppSettings.h"

using namespace Qt::StringLiterals;

namespace {
const auto kMakerDomainPlaceholder = u"{makerDomain}"_s;
const auto kSupportEmailPlaceholder = u"{supportEmail}"_s;

QString fillSettings(const QString &text, const AppSettings &settings)
{
    if (!text.contains(u'{'))
        return text;
    QString filled = text;
    filled.replace(kMakerDomainPlaceholder, settings.makerDomain);
    // This runs on the result of the first replacement, so a makerDomain value that itself held
    // "{supportEmail}" would be filled in as well.
    filled.replace(kSupportEmailPlaceholder, settings.supportEmail);
    return filled;
}
} // namespace

const std::array<AppStrings::Field, AppStrings::kFieldCount> &AppStrings::fields()
{
#define CIRAVO_APP_STRINGS_FIELD(name) Field{#name, &AppStrings::name},
#define CIRAVO_APP_STRINGS_KEYWORD_FIELD(cppName, qmlName) Field{#qmlName, &AppStrings::cppName},
    static const std::array<Field, kFieldCount> all{
        CIRAVO_APP_STRING_FIELDS(CIRAVO_APP_STRINGS_FIELD, CIRAVO_APP_STRINGS_KEYWORD_FIELD)};
#undef CIRAVO_APP_STRINGS_FIELD
#undef CIRAVO_APP_STRINGS_KEYWORD_FIELD
    return all;
}

AppStrings AppStrings::withSettings(const AppSettings &values) const
{
#define CIRAVO_APP_STRINGS_FILL(name) fillSettings(this->name, values),
#define CIRAVO_APP_STRINGS_KEYWORD_FILL(cppName, qmlName) fillSettings(this->cppName, values),
    // The members are const, so a filled table has to be built whole. The values are matched to
    // members by position, which works because the same list declares them.
    return AppStrings{CIRAVO_APP_STRING_FIELDS(CIRAVO_APP_STRINGS_FILL, CIRAVO_APP_STRINGS_KEYWORD_FILL)};
#undef CIRAVO_APP_STRINGS_FILL
#undef CIRAVO_APP_STRINGS_KEYWORD_FILL
}

// Counts are written in decimal without grouping. The English forms keep the plural for every
// count ("1 movies"), as the tables always have.

QString AppStrings::nAdded(int n) const
{
    const QString count = QString::number(n);
    return isVietnamese() ? u"Đã thêm "_s + count + u" phim"_s : u"Added "_s + count + u" movies"_s;
}

QString AppStrings::nEpisodes(int n) const
{
    const QString count = QString::number(n);
    return isVietnamese() ? count + u" tập"_s : count + u' ' + eps;
}

QString AppStrings::nextEpisodeInN(int n) const
{
    return nextEpisodeIn + u' ' + QString::number(n) + u's';
}

QString AppStrings::fileAdded(const QString &name) const
{
    // The parentheses matter: + binds tighter than ?:, so without them the name would be added to
    // the English form alone.
    return (isVietnamese() ? u"Đã thêm: "_s : u"Added: "_s) + name;
}

QString AppStrings::unsupportedFormat(const QString &extension) const
{
    // The prefix already ends in the dot, so the extension comes without one: "abc" gives
    // "Unsupported format: .abc".
    return (isVietnamese() ? u"Định dạng không hỗ trợ: ."_s : u"Unsupported format: ."_s) + extension;
}

QString AppStrings::addNItems(int n) const
{
    const QString count = QString::number(n);
    return isVietnamese() ? u"Thêm "_s + count + u" mục"_s : u"Add "_s + count + u" items"_s;
}

QString AppStrings::nItems(int n) const
{
    return QString::number(n) + (isVietnamese() ? u" mục"_s : u" items"_s);
}

QString AppStrings::nEpisodesLoaded(int n) const
{
    return QString::number(n) + (isVietnamese() ? u" tập đã tải"_s : u" eps loaded"_s);
}

QString AppStrings::nSelected(int n) const
{
    const QString count = QString::number(n);
    return isVietnamese() ? u"Đã chọn "_s + count : count + u" selected"_s;
}

const AppStrings &l10n(QStringView languageCode)
{
    return languageCode == u"vi" ? AppStrings::vietnamese() : AppStrings::english();
}
