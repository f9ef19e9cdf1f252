#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <string_view>

// The enumerations of the library records. Each is stored by its value name ("mkv"); its text form
// is the type name, a point and the value name ("FileFormat.mkv"). Values are in declaration order.

enum class FileFormat { mp4, mkv, avi, mov, m3u8, m4v, ts };
enum class FileCategory { movie, tvSeries };
enum class SortOrder { nameAZ, nameZA, dateNew, dateOld };
enum class FilmSortOrder { none, nameAZ, nameZA, dateNew, dateOld };
enum class ViewMode { grid, list };
// Audio-language hints of Vietnamese release tags: voice-over narration, dubbed, Vietnamese subtitles.
enum class AudioLang { thuyetMinh, longTieng, vietSub };
// Where a file or group lives; tavrin is a file server of the program's own back end.
enum class SourceHost { tavrin, onedrive, gdrive, fshare, pikpak, webdav };

template <typename E>
struct EnumNames;

#define CIRAVO_ENUM_NAMES(Type, ...)                                                               \
    template <>                                                                                    \
    struct EnumNames<Type> {                                                                       \
        static constexpr std::string_view typeName = #Type;                                        \
        static constexpr auto valueNames = std::to_array<std::string_view>({__VA_ARGS__});         \
    };

CIRAVO_ENUM_NAMES(FileFormat, "mp4", "mkv", "avi", "mov", "m3u8", "m4v", "ts")
CIRAVO_ENUM_NAMES(FileCategory, "movie", "tvSeries")
CIRAVO_ENUM_NAMES(SortOrder, "nameAZ", "nameZA", "dateNew", "dateOld")
CIRAVO_ENUM_NAMES(FilmSortOrder, "none", "nameAZ", "nameZA", "dateNew", "dateOld")
CIRAVO_ENUM_NAMES(ViewMode, "grid", "list")
CIRAVO_ENUM_NAMES(AudioLang, "thuyetMinh", "longTieng", "vietSub")
CIRAVO_ENUM_NAMES(SourceHost, "tavrin", "onedrive", "gdrive", "fshare", "pikpak", "webdav")

#undef CIRAVO_ENUM_NAMES

// Every value of an enumeration, in declaration order.
template <typename E>
constexpr auto enumValues()
{
    std::array<E, EnumNames<E>::valueNames.size()> values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = E(i);
    return values;
}

// "mkv"
template <typename E>
QString enumValueName(E value)
{
    const std::string_view name = EnumNames<E>::valueNames.at(std::size_t(value));
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// "FileFormat.mkv"
template <typename E>
QString enumText(E value)
{
    const std::string_view type = EnumNames<E>::typeName;
    return QString::fromLatin1(type.data(), qsizetype(type.size())) + QLatin1Char('.') + enumValueName(value);
}

// The value whose name is exactly `name`, or none.
template <typename E>
std::optional<E> enumFromValueName(QStringView name)
{
    const auto &names = EnumNames<E>::valueNames;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (name == QLatin1String(names[i].data(), qsizetype(names[i].size())))
            return E(i);
    }
    return std::nullopt;
}
