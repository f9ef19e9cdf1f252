/*
 * Turns track data into the texts a user reads. trackLabel() combines the language name from
 * languageName() with the title and falls back to a text made from the id, while subFormatLabel()
 * works separately from the codec or decoder name. The lookup tables are built once, on first use,
 * and are only read afterwards.
 */
#include "features/video_player/TrackLabels.h"

#include "core/l10n/FixedTexts.h"
#include <QHash>

namespace TrackLabels {

QString languageName(const QString &code)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("vie"), QStringLiteral("Tiếng Việt")}, {QStringLiteral("vi"), QStringLiteral("Tiếng Việt")},
        {QStringLiteral("eng"), QStringLiteral("English")},    {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("chi"), QStringLiteral("中文")},        {QStringLiteral("zho"), QStringLiteral("中文")},
        {QStringLiteral("zh"), QStringLiteral("中文")},         {QStringLiteral("jpn"), QStringLiteral("日本語")},
        {QStringLiteral("ja"), QStringLiteral("日本語")},       {QStringLiteral("kor"), QStringLiteral("한국어")},
        {QStringLiteral("ko"), QStringLiteral("한국어")},       {QStringLiteral("tha"), QStringLiteral("Thai")},
        {QStringLiteral("th"), QStringLiteral("Thai")},         {QStringLiteral("fra"), QStringLiteral("Français")},
        {QStringLiteral("fr"), QStringLiteral("Français")},     {QStringLiteral("spa"), QStringLiteral("Español")},
        {QStringLiteral("es"), QStringLiteral("Español")},      {QStringLiteral("und"), QStringLiteral("Unknown")},
    };
    // Normalising first lets " ENG" find "eng" and become "English"; an unlisted "deu" comes out
    // as "DEU".
    const QString key = code.trimmed().toLower();
    if (key.isEmpty())
        return {};
    return names.value(key, key.toUpper());
}

// The pseudo ids are tested first, so their title and language are ignored. For a real track,
// "eng" with the title "Commentary" gives "English — Commentary". The code "und" has a name of its
// own and so counts as a known language: with the title "Main" it gives "Unknown — Main".
QString trackLabel(const QString &title, const QString &language, const QString &id)
{
    if (id == QLatin1String("auto"))
        return FixedTexts::trackAuto();
    if (id == QLatin1String("no"))
        return FixedTexts::trackOff();
    const QString name = languageName(language);
    const QString trimmedTitle = title.trimmed();
    const QString fallback = FixedTexts::trackFallback(id);
    if (!name.isEmpty() && !trimmedTitle.isEmpty())
        return name + QStringLiteral(" — ") + trimmedTitle;
    if (name.isEmpty() && trimmedTitle.isEmpty())
        return fallback;
    // Exactly one of the two is present here. The id is added to tell apart tracks that share it,
    // such as two English ones without titles: "English (Track 1)" and "English (Track 2)".
    return (name.isEmpty() ? trimmedTitle : name) + QStringLiteral(" (") + fallback + QLatin1Char(')');
}

QString subFormatLabel(const MediaTrack &track)
{
    static const QHash<QString, QString> byCodec = {
        {QStringLiteral("ass"), QStringLiteral("ASS")},
        {QStringLiteral("subrip"), QStringLiteral("SRT")},
        {QStringLiteral("hdmv_pgs_subtitle"), QStringLiteral("PGS")},
        {QStringLiteral("webvtt"), QStringLiteral("WebVTT")},
        {QStringLiteral("mov_text"), QStringLiteral("TXT")},
        {QStringLiteral("dvb_subtitle"), QStringLiteral("DVB")},
        {QStringLiteral("eia_608"), QStringLiteral("CC")},
    };
    // A codec settles the badge and the decoder is not consulted. The lookup is case-sensitive,
    // unlike the decoder tests below: "subrip" gives "SRT", but an unlisted name is just put in
    // upper case.
    if (!track.codec.isEmpty())
        return byCodec.value(track.codec, track.codec.toUpper());
    // Decoder names are matched by substring, so longer names that contain a format name still
    // count. The tests run in order and the first match wins; "ssa" shares the ASS badge.
    const QString decoder = track.decoder.toLower();
    if (decoder.contains(QLatin1String("ass")) || decoder.contains(QLatin1String("ssa")))
        return QStringLiteral("ASS");
    if (decoder.contains(QLatin1String("subrip")) || decoder.contains(QLatin1String("srt")))
        return QStringLiteral("SRT");
    if (decoder.contains(QLatin1String("webvtt")) || decoder.contains(QLatin1String("vtt")))
        return QStringLiteral("WebVTT");
    if (decoder.contains(QLatin1String("pgs")))
        return QStringLiteral("PGS");
    return {};
}

} // namespace TrackLabels
