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
    const QRegularExpression trailingSeparators{QStringLiteral("[._\\-]+$")};
    const QRegularExpression separators{QStringLiteral("[._\\-]+")};

    Patterns()
    {
        for (const QRegularExpression *re : {&seEp, &epOnly, &vieLt, &vietSub, &vie, &trailingSeparators, &separators})
            re->optimize();
    }
};

const Patterns &patterns()
{
    static const Patterns compiled;
    return compiled;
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

    const QRegularExpressionMatch seEp = p.seEp.match(stem);
    if (seEp.hasMatch()) {
        info.season = numberOf(seEp, 1);
        info.episode = numberOf(seEp, 2);
    } else if (const QRegularExpressionMatch ep = p.epOnly.match(stem); ep.hasMatch()) {
        info.episode = numberOf(ep, 1);
    }

    // Every tag contains "vie": without it there is nothing to look for.
    if (!stem.contains(u"vie", Qt::CaseInsensitive))
        return info;
    QString dotted;
    dotted.reserve(stem.size() + 2);
    dotted.append(QLatin1Char('.')).append(stem).append(QLatin1Char('.'));
    if (p.vieLt.match(dotted).hasMatch())
        info.audioLangs.append(AudioLang::longTieng);
    if (p.vietSub.match(dotted).hasMatch())
        info.audioLangs.append(AudioLang::vietSub);
    // A VIE.LT tag is not also a plain VIE tag.
    if (p.vie.match(QString(dotted).replace(p.vieLt, QStringLiteral("."))).hasMatch())
        info.audioLangs.append(AudioLang::thuyetMinh);
    return info;
}

QString FilenameParser::showName(const QString &fileName)
{
    const Patterns &p = patterns();
    QStringView stem = fileNameStem(fileName);

    const QRegularExpressionMatch seEp = p.seEp.match(stem);
    const QRegularExpressionMatch ep = p.epOnly.match(stem);
    qsizetype cut = -1;
    if (seEp.hasMatch())
        cut = seEp.capturedStart();
    if (ep.hasMatch() && (cut < 0 || ep.capturedStart() < cut))
        cut = ep.capturedStart();
    if (cut > 0)
        stem = stem.left(cut);

    QString name = stem.toString();
    name.remove(p.trailingSeparators);
    name.replace(p.separators, QStringLiteral(" "));
    return name.trimmed();
}
