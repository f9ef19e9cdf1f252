/*
 * Answers the back end's read-only catalogue routes from tables that the constructor copies out of
 * the "backend" settings. Each request goes through a guard that settles who is calling, then to a
 * handler that looks up its table. Metadata matching reduces titles and file names to plain words,
 * scores the overlap between word sets, and uses that score both to find a title by file name and
 * to suggest alternatives. Metadata entries pass through details() last, which turns a table row
 * into what the client sees in its language.
 */
#include "services/CatalogueService.h"

#include "services/BackendAccess.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {

HttpResponse notFound(const QString &message)
{
    return HttpResponse::json(404, QJsonObject{{QStringLiteral("error"), QStringLiteral("not_found")},
                                               {QStringLiteral("message"), message}});
}

// Compatibility decomposition splits an accented letter into its base letter and combining marks,
// and dropping the marks leaves the base. The letter đ has no decomposition, so it is mapped by
// hand: "Phở Đêm" becomes "Pho Dem".
QString withoutDiacritics(const QString &text)
{
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_KD)) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        out.append(c == QChar(0x0111) ? QLatin1Char('d') : c == QChar(0x0110) ? QLatin1Char('D') : c);
    }
    return out;
}

// Shared words divided by all distinct words, from 0 to 1. Order and repeats do not count: [iron,
// man] against [iron, man, 3] gives 2/3.
double similarity(const QStringList &a, const QStringList &b)
{
    // Two empty lists would otherwise divide 0 by 0.
    if (a.isEmpty() || b.isEmpty())
        return 0;
    // intersect() and unite() change the set they are called on, so each works on a fresh copy of
    // sa.
    const QSet<QString> sa(a.begin(), a.end()), sb(b.begin(), b.end());
    const qsizetype shared = QSet<QString>(sa).intersect(sb).size();
    return double(shared) / double(QSet<QString>(sa).unite(sb).size());
}

// The order matters: metadataById takes the first name as the main one, so title and name come
// before aliases and translations.
QStringList namesOf(const QJsonObject &entry)
{
    QStringList names;
    for (const char *key : {"title", "name", "original_title", "original_name"})
        names << entry.value(QLatin1String(key)).toString();
    for (const QJsonValue &alias : entry.value(QStringLiteral("aliases")).toArray())
        names << alias.toString();
    const QJsonObject translations = entry.value(QStringLiteral("translations")).toObject();
    for (auto it = translations.begin(); it != translations.end(); ++it) {
        names << it.value().toObject().value(QStringLiteral("title")).toString()
              << it.value().toObject().value(QStringLiteral("name")).toString();
    }
    // Absent keys were read as empty strings, and an empty string compares equal to QString(), so
    // this clears them all.
    names.removeAll(QString());
    return names;
}

// The best single name decides, so a long list of aliases does not lower an entry's score.
double score(const QStringList &query, const QJsonObject &entry)
{
    double best = 0;
    for (const QString &name : namesOf(entry))
        best = std::max(best, similarity(query, titleWords(name, false)));
    return best;
}

} // namespace

// "Some.Film.2019.1080p.mkv" loses ".mkv", becomes "some film 2019 1080p" and stops at 2019,
// giving [some, film]. With isFileName false nothing is cut, so a year or number in a catalogue
// title stays a word.
QStringList titleWords(const QString &text, bool isFileName)
{
    QString t = text;
    if (isFileName) {
        static const QRegularExpression extension(QStringLiteral("\\.[A-Za-z0-9]{2,4}$"));
        t.remove(extension);
    }
    t = withoutDiacritics(t).toLower();
    t.replace(QRegularExpression(QStringLiteral("[^\\p{L}\\p{N}]+")), QStringLiteral(" "));
    QStringList words;
    // Anchored at both ends so that only a whole word is a marker: "web" stops the scan, "webster"
    // does not.
    static const QRegularExpression marker(QStringLiteral(
        "^(s\\d{1,2}(e\\d{1,3})?|e\\d{1,3}|ep\\d+|tap|(19|20)\\d\\d|\\d{3,4}p|bluray|webrip|web|hdtv|x264|x265)$"));
    for (const QString &word : t.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Stops instead of skipping, as what follows a marker describes the release and would only
        // enlarge the union in similarity().
        if (isFileName && marker.match(word).hasMatch())
            break;
        words << word;
    }
    return words;
}

// A missing key leaves an empty table, so its lookups find nothing instead of failing. The tables
// are copies, whereas fshareConfig() asks the context for its section on each request.
CatalogueService::CatalogueService(Context *context)
    : m_context(context)
{
    const QJsonObject backend = context->section(QStringLiteral("backend"));
    m_posts = backend.value(QStringLiteral("posts")).toObject();
    m_servers = backend.value(QStringLiteral("servers")).toObject();
    m_metadata = backend.value(QStringLiteral("tmdb")).toArray();
}

void CatalogueService::addRoutes(Router &router)
{
    // A refused token is answered with 401 everywhere; a post needs a signed-in user.
    const auto guarded = [this](bool needsUser, auto handler) {
        // The handler is captured by value because guarded() has returned long before a request
        // arrives. The routes also hold this, so the service must outlive the router's use of
        // them.
        return [this, needsUser, handler](const HttpRequest &r, const Router::Params &p) {
            const BackendCaller caller = BackendCaller::of(r, *m_context);
            if (caller.state == BackendCaller::State::Refused)
                return backendUnauthorized(QStringLiteral("token refused"));
            if (needsUser && !caller.isUser())
                return backendUnauthorized(QStringLiteral("sign-in required"));
            return handler(r, p);
        };
    };
    router.add("GET", QStringLiteral("/backend/meta/{code}"),
               guarded(true, [this](const HttpRequest &r, const Router::Params &p) {
                   return post(r, p.value(QStringLiteral("code")));
               }));
    router.add("GET", QStringLiteral("/backend/servers"),
               guarded(false, [this](const HttpRequest &r, const Router::Params &) { return servers(r); }));
    router.add("GET", QStringLiteral("/backend/tmdb/resolve-filename"),
               guarded(false, [this](const HttpRequest &r, const Router::Params &) { return metadataByName(r); }));
    router.add("GET", QStringLiteral("/backend/tmdb/{type}/{id}"),
               guarded(false, [this](const HttpRequest &r, const Router::Params &p) {
                   return metadataById(r, p.value(QStringLiteral("type")), p.value(QStringLiteral("id")));
               }));
    router.add("GET", QStringLiteral("/backend/fshareconfig"),
               guarded(false, [this](const HttpRequest &r, const Router::Params &) { return fshareConfig(r); }));
}

HttpResponse CatalogueService::post(const HttpRequest &, const QString &code)
{
    // Checked apart from the lookup, because value() gives an empty object for an unknown code and
    // for an empty post alike.
    if (!m_posts.contains(code))
        return notFound(QStringLiteral("no post with this code"));
    return HttpResponse::json(200, m_posts.value(code).toObject());
}

// Sends the keys only, each with an address built on the origin of the request; the configured
// values stay here.
HttpResponse CatalogueService::servers(const HttpRequest &request)
{
    QJsonObject list;
    for (auto it = m_servers.begin(); it != m_servers.end(); ++it)
        list.insert(it.key(), request.origin() + QStringLiteral("/index/") + it.key());
    return HttpResponse::json(200, list);
}

// Lays the translation over the entry key by key, so untranslated keys keep their own value: {id:
// 1, title: "A"} with a translation {title: "B"} gives {id: 1, title: "B"}. A language without a
// translation leaves the entry's own text.
QJsonObject CatalogueService::details(const QJsonObject &entry, const QString &language) const
{
    QJsonObject d = entry;
    d.remove(QStringLiteral("aliases"));
    d.remove(QStringLiteral("translations"));
    const QJsonObject translated = entry.value(QStringLiteral("translations")).toObject().value(language).toObject();
    for (auto it = translated.begin(); it != translated.end(); ++it)
        d.insert(it.key(), it.value());
    return d;
}

HttpResponse CatalogueService::metadataById(const HttpRequest &request, const QString &type, const QString &id)
{
    if (type != QLatin1String("movie") && type != QLatin1String("tv"))
        return notFound(QStringLiteral("type must be movie or tv"));
    const QString language = request.queryValue(QStringLiteral("language"));
    for (const QJsonValue &v : m_metadata) {
        const QJsonObject entry = v.toObject();
        // Type and id are compared together, so a movie and a series may share a number. The id is
        // compared as text: "7" matches 7, "007" does not.
        if (entry.value(QStringLiteral("media_type")).toString() != type
            || QString::number(entry.value(QStringLiteral("id")).toInteger()) != id)
            continue;
        // Alternatives: other titles that share a word with this one.
        const QStringList words = titleWords(namesOf(entry).value(0), false);
        QJsonArray alternatives;
        for (const QJsonValue &other : m_metadata) {
            // Entries are told apart by content, not position. The list keeps table order and has
            // no upper limit, unlike the one in metadataByName().
            if (other.toObject() != entry && score(words, other.toObject()) > 0)
                alternatives.append(details(other.toObject(), language));
        }
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("result"), details(entry, language)},
                                                   {QStringLiteral("alternatives"), alternatives}});
    }
    return notFound(QStringLiteral("no title with this id"));
}

HttpResponse CatalogueService::metadataByName(const HttpRequest &request)
{
    const QString filename = request.queryValue(QStringLiteral("filename"));
    if (filename.trimmed().isEmpty())
        return HttpResponse::error(400, QStringLiteral("filename is required"));
    const QString language = request.queryValue(QStringLiteral("language"));
    const QStringList query = titleWords(filename, true);
    QList<QPair<double, QJsonObject>> ranked;
    for (const QJsonValue &v : m_metadata) {
        const double s = score(query, v.toObject());
        if (s > 0)
            ranked.append({s, v.toObject()});
    }
    // A stable sort keeps table order between equal scores, so the same name gets the same answer
    // each time.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    // The best match must share at least half of the distinct words. For [iron, man], "Iron Man 3"
    // scores 2/3 and passes, while "Spider Man" scores 1/3 and does not.
    if (ranked.isEmpty() || ranked.first().first < 0.5)
        return notFound(QStringLiteral("no match for this name"));
    QJsonArray alternatives;
    // Starts after the result itself. Alternatives need only a score above 0, not the 0.5 asked of
    // the result.
    for (qsizetype i = 1; i < ranked.size() && alternatives.size() < 5; ++i)
        alternatives.append(details(ranked[i].second, language));
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("result"), details(ranked.first().second, language)},
                                               {QStringLiteral("alternatives"), alternatives}});
}

HttpResponse CatalogueService::fshareConfig(const HttpRequest &)
{
    const QJsonObject configured =
        m_context->section(QStringLiteral("backend")).value(QStringLiteral("fshareConfig")).toObject();
    // A configured object is sent as it is, with no merging: a key left out there is not filled
    // from the deployment values.
    if (!configured.isEmpty())
        return HttpResponse::json(200, configured);
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("fshare_app_key"), m_context->deployment.fshareFallbackAppKey},
                                               {QStringLiteral("fshare_user_agent"),
                                                m_context->deployment.fshareDefaultUserAgent}});
}
