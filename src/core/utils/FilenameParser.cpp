#include "core/utils/FilenameParser.h"

#include "core/utils/FileNameStem.h"

#include <QRegularExpression>

namespace {

// Compiled once, on first use.
struct Patterns {
    const QRegularExpression seEp{QStringLiteral("[Ss](\\d{1,2})[._\\-]?[Ee][Pp]?(\\d{1,3})")};
    const QRegularExpression epOnly{QStringLiteral("(?<![A-Za-z])[Ee][Pp](\\d{1,3})")};
    const QRegularExpression vieLt{QStringLiteral("\\.VIE\\.LT\\."), QRegularExpression::CaseInsensitiveOption};
    const QRegularExpression vietSub{QStringLiteral("\\.VIETSUB\\."), QRegularExpression::CaseInsensitiveOption};
    const QRegularExpression vie{QStringLiteral("\\.VIE\\."), QRegularExpression::CaseInsensitiveOption};

    Patterns()
    {
        for (const QRegularExpression *re : {&seEp, &epOnly, &vieLt, &vietSub, &vie})
            re->optimize();
    }
};

const Patterns &patterns()
{
    static const Patterns compiled;
    return compiled;
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Cheap tests for what each marker pattern needs at least: an S before a digit, an EP before a
// digit. Most names fail one of them, which spares the pattern search.
bool mayHaveSeasonMarker(QStringView text)
{
    for (qsizetype i = 0; i + 2 < text.size(); ++i) {
        if ((text[i] == QLatin1Char('S') || text[i] == QLatin1Char('s')) && isAsciiDigit(text[i + 1]))
            return true;
    }
    return false;
}

bool mayHaveEpisodeMarker(QStringView text)
{
    for (qsizetype i = 0; i + 2 < text.size(); ++i) {
        if ((text[i] == QLatin1Char('E') || text[i] == QLatin1Char('e'))
            && (text[i + 1] == QLatin1Char('P') || text[i + 1] == QLatin1Char('p')) && isAsciiDigit(text[i + 2]))
            return true;
    }
    return false;
}

QRegularExpressionMatch seasonMarker(QStringView stem)
{
    return mayHaveSeasonMarker(stem) ? patterns().seEp.match(stem) : QRegularExpressionMatch();
}

QRegularExpressionMatch episodeMarker(QStringView stem)
{
    return mayHaveEpisodeMarker(stem) ? patterns().epOnly.match(stem) : QRegularExpressionMatch();
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-');
}

// The text with a run of ".", "_" and "-" at the end removed (the pattern "[._\-]+$" replaced by
// nothing) and every other such run ("[._\-]+") replaced by one space; done in one pass.
QString separatorsToSpaces(QStringView text)
{
    QString out;
    out.reserve(text.size());
    bool inRun = false;
    for (const QChar c : text) {
        if (isSeparator(c)) {
            inRun = true;
            continue;
        }
        if (inRun)
            out += QLatin1Char(' ');
        inRun = false;
        out += c;
    }
    return out;
}

int numberOf(const QRegularExpressionMatch &match, int group)
{
    return match.capturedView(group).toInt(); // at most three ASCII digits: always a number
}

} // namespace

EpisodeInfo FilenameParser::parse(const QString &fileName)
{
    const Patterns &p = patterns();
    const QStringView stem = fileNameStem(fileName);
    EpisodeInfo info;

    const QRegularExpressionMatch seEp = seasonMarker(stem);
    if (seEp.hasMatch()) {
        info.season = numberOf(seEp, 1);
        info.episode = numberOf(seEp, 2);
    } else if (const QRegularExpressionMatch ep = episodeMarker(stem); ep.hasMatch()) {
        info.episode = numberOf(ep, 1);
    }

    // Every tag contains "vie": without it there is nothing to look for.
    if (!stem.contains(u"vie", Qt::CaseInsensitive))
        return info;
    QString dotted;
    dotted.reserve(stem.size() + 2);
    dotted.append(QLatin1Char('.')).append(stem).append(QLatin1Char('.'));
    const bool dubbed = p.vieLt.match(dotted).hasMatch();
    if (dubbed)
        info.audioLangs.append(AudioLang::longTieng);
    if (p.vietSub.match(dotted).hasMatch())
        info.audioLangs.append(AudioLang::vietSub);
    // A VIE.LT tag is not also a plain VIE tag: look for VIE with every VIE.LT replaced by ".".
    if (dubbed)
        dotted.replace(p.vieLt, QStringLiteral("."));
    if (p.vie.match(dotted).hasMatch())
        info.audioLangs.append(AudioLang::thuyetMinh);
    return info;
}

QString FilenameParser::showName(const QString &fileName)
{
    QStringView stem = fileNameStem(fileName);

    const QRegularExpressionMatch seEp = seasonMarker(stem);
    const QRegularExpressionMatch ep = episodeMarker(stem);
    qsizetype cut = -1;
    if (seEp.hasMatch())
        cut = seEp.capturedStart();
    if (ep.hasMatch() && (cut < 0 || ep.capturedStart() < cut))
        cut = ep.capturedStart();
    if (cut > 0)
        stem = stem.left(cut);

    return separatorsToSpaces(stem).trimmed();
}
