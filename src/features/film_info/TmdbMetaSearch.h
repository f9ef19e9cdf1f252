#pragma once

#include "core/models/TmdbResult.h"

#include <QCoroTask>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

// A title page of the metadata source named by an address: its number and media type.
struct TmdbIdRef {
    int id = 0;
    QString mediaType; // "movie" or "tv"

    bool operator==(const TmdbIdRef &) const = default;
};

// The state of the metadata sheet: the candidates listed (first the lookup's own result, then its
// alternatives), a search by name or by a title page's address, one at a time, with its error.
// Does no network work itself: the caller hands in the two lookups.
class TmdbMetaSearch : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
    Q_PROPERTY(QString title READ title NOTIFY itemsChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString hint READ hint CONSTANT)
public:
    using IdLookup = std::function<QCoro::Task<std::optional<TmdbResult>>(int id, QString mediaType)>;
    using NameSearch = std::function<QCoro::Task<TmdbResult>(QString text)>;
    struct Setup {
        IdLookup idLookup;
        NameSearch nameSearch;
        QString imageServiceBase; // poster thumbnails
        QString webHost;          // the source's host name, as in its title page addresses
        QString webUrl;           // its web address, for the hint's example
    };

    TmdbMetaSearch(Setup setup, const TmdbResult &first, QObject *parent = nullptr);

    // The result itself as an alternative, followed by its alternatives in their order.
    static QList<TmdbAlternative> altsFromResult(const TmdbResult &result);
    // (the digits, "movie" or "tv") of "<host>/movie/123" or "<host>/tv/123" anywhere in the trimmed
    // text; else (the number, "movie") when the whole text is a number; else none.
    static std::optional<TmdbIdRef> parseTmdbId(const QString &text, const QString &webHost);

    const QList<TmdbAlternative> &alternatives() const { return m_items; }
    // Each candidate for the cards: title, year, overview, cast (the first three names), poster.
    QVariantList items() const;
    // "Xác nhận thông tin" for fewer than two candidates, else "Chọn phim phù hợp (n)".
    QString title() const;
    bool searching() const { return m_searching; }
    QString error() const { return m_error; }
    QString hint() const;

    // Searches by name, or by address when the text names the source's site; ignored while a
    // search runs and for blank text. A title found by address is chosen at once.
    Q_INVOKABLE void search(const QString &text);
    Q_INVOKABLE void choose(int index);
    const std::optional<TmdbAlternative> &chosenAlternative() const { return m_chosen; }

    static QString confirmTitle();
    static QString invalidIdText();
    static QString idNotFoundText();

Q_SIGNALS:
    void itemsChanged();
    void searchingChanged();
    void errorChanged();
    // A candidate was chosen (chosenAlternative); the sheet closes.
    void chosen();

private:
    QCoro::Task<> runSearch(QString text);
    void setError(const QString &text);

    Setup m_setup;
    QList<TmdbAlternative> m_items;
    bool m_searching = false;
    QString m_error;
    std::optional<TmdbAlternative> m_chosen;
};
