/*
 * Holds the candidates of a metadata lookup and lets the user pick one or search again. It starts
 * with the first result; a new search by name replaces the candidates, while a pasted page link is
 * looked up by id and chosen at once. Both ways of choosing store the alternative in m_chosen and
 * then emit `chosen`, so listeners can read it in their handler. One search runs at a time, and a
 * failed one leaves the candidates as they were.
 */
#include "features/film_info/TmdbMetaSearch.h"

#include "core/net/ApiExceptions.h"

#include <QPointer>
#include <QRegularExpression>

namespace {
const char kConfirmTitle[] = "Xác nhận thông tin";
// The open bracket is closed in title(), after the count.
const char kChooseTitle[] = "Chọn phim phù hợp (";
const char kInvalidId[] = "ID không hợp lệ";
const char kIdNotFound[] = "Không tìm thấy phim với ID này";
const char kErrorPrefix[] = "Lỗi: ";
const char kHintPrefix[] = "VD: Logan hoặc ";
const char kHintExamplePath[] = "/movie/1528577";
} // namespace

TmdbMetaSearch::TmdbMetaSearch(Setup setup, const TmdbResult &first, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
    , m_items(altsFromResult(first))
{
}

// The main result always comes first, so the list is never empty and index 0 means that result.
// Two alternatives make three entries.
QList<TmdbAlternative> TmdbMetaSearch::altsFromResult(const TmdbResult &result)
{
    QList<TmdbAlternative> alts;
    alts.reserve(result.alternatives.size() + 1);
    alts.append(TmdbAlternative{result.title, result.year, result.posterPath, result.backdropPath, result.overview,
                                result.voteAverage, result.cast, result.genres});
    alts.append(result.alternatives);
    return alts;
}

std::optional<TmdbIdRef> TmdbMetaSearch::parseTmdbId(const QString &text, const QString &webHost)
{
    const QString trimmed = text.trimmed();
    static const QString kPattern = QStringLiteral("%1/(movie|tv)/(\\d+)");
    // Escaping keeps the dots of the host literal. The pattern isn't anchored, so text may stand
    // before the host and after the number: the host followed by "/TV/42-name" gives id 42 and
    // type "tv".
    const QRegularExpression page(kPattern.arg(QRegularExpression::escape(webHost)),
                                  QRegularExpression::CaseInsensitiveOption);
    if (const auto m = page.match(trimmed); !webHost.isEmpty() && m.hasMatch()) {
        bool ok = false;
        const int id = m.captured(2).toInt(&ok);
        // The pattern accepts digits of any length; a number too large for an int fails here and
        // gives no id.
        if (ok)
            return TmdbIdRef{id, m.captured(1).toLower()};
        return std::nullopt;
    }
    // A bare number, with or without a sign, is taken as a movie id, since nothing in it tells the
    // type.
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?\\d+$"));
    if (wholeNumber.match(trimmed).hasMatch()) {
        bool ok = false;
        const int id = trimmed.toInt(&ok);
        if (ok)
            return TmdbIdRef{id, QStringLiteral("movie")};
    }
    return std::nullopt;
}

QVariantList TmdbMetaSearch::items() const
{
    QVariantList list;
    for (const TmdbAlternative &alt : m_items) {
        list.append(QVariantMap{
            {QStringLiteral("title"), alt.title},
            {QStringLiteral("year"), alt.year.value_or(QString())},
            {QStringLiteral("overview"), alt.overview.value_or(QString())},
            {QStringLiteral("cast"), alt.cast.mid(0, 3).join(QStringLiteral(", "))},
            {QStringLiteral("poster"), alt.posterThumbUrl(m_setup.imageServiceBase).value_or(QString())},
        });
    }
    return list;
}

QString TmdbMetaSearch::title() const
{
    // A single candidate only needs confirming; with three, the title ends in "(3)".
    if (m_items.size() < 2)
        return confirmTitle();
    return QString::fromUtf8(kChooseTitle) + QString::number(m_items.size()) + QLatin1Char(')');
}

QString TmdbMetaSearch::hint() const
{
    return QString::fromUtf8(kHintPrefix) + m_setup.webUrl + QLatin1String(kHintExamplePath);
}

QString TmdbMetaSearch::confirmTitle()
{
    return QString::fromUtf8(kConfirmTitle);
}

QString TmdbMetaSearch::invalidIdText()
{
    return QString::fromUtf8(kInvalidId);
}

QString TmdbMetaSearch::idNotFoundText()
{
    return QString::fromUtf8(kIdNotFound);
}

void TmdbMetaSearch::search(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || m_searching)
        return;
    runSearch(trimmed);
}

void TmdbMetaSearch::choose(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    // Stored before the signal, because handlers read the choice while it is being sent.
    m_chosen = m_items.at(index);
    Q_EMIT chosen();
}

void TmdbMetaSearch::setError(const QString &text)
{
    if (text == m_error)
        return;
    m_error = text;
    Q_EMIT errorChanged();
}

// The text is taken by value: the coroutine can outlive the caller's string.
QCoro::Task<> TmdbMetaSearch::runSearch(QString text)
{
    m_searching = true;
    Q_EMIT searchingChanged();
    setError({});
    QPointer<TmdbMetaSearch> self(this);
    try {
        // Only text containing the host goes to the id lookup. A title such as "1917" doesn't, so
        // it is searched by name.
        if (!m_setup.webHost.isEmpty() && text.toLower().contains(m_setup.webHost.toLower())) {
            const std::optional<TmdbIdRef> ref = parseTmdbId(text, m_setup.webHost);
            if (!ref) {
                setError(invalidIdText());
            } else {
                const std::optional<TmdbResult> found = co_await m_setup.idLookup(ref->id, ref->mediaType);
                // This object may be destroyed during the wait, so no member is touched before the
                // check.
                if (!self)
                    co_return;
                if (!found) {
                    setError(idNotFoundText());
                } else {
                    m_chosen = altsFromResult(*found).first();
                    // The search is marked as finished before `chosen` is sent, and the return
                    // after it keeps the closing steps below from signalling twice.
                    m_searching = false;
                    Q_EMIT searchingChanged();
                    Q_EMIT chosen();
                    co_return;
                }
            }
        } else {
            const TmdbResult result = co_await m_setup.nameSearch(text);
            if (!self)
                co_return;
            m_items = altsFromResult(result);
            Q_EMIT itemsChanged();
        }
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        setError(QString::fromUtf8(kErrorPrefix) + exceptionText(e));
    }
    // Ends the name search, the two id errors and the exceptions; until then search() ignores new
    // text.
    m_searching = false;
    Q_EMIT searchingChanged();
}
