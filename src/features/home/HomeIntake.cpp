/*
 * Turns what the user hands in, whether typed text, deep links or local files, into library
 * entries. handleSubmit sorts text into folder links, direct addresses and codes; folder links and
 * codes are resolved by services and end in showFileSelection, while a direct address goes to the
 * library at once. A step that needs an account is kept by askSignIn and run by signInSucceeded.
 * m_isResolving is the busy mark shared by the resolving paths, and handleSubmit drops text while
 * it is set. The guarded pointers are there because the object can be destroyed during a wait.
 */
#include "features/home/HomeIntake.h"

#include "core/l10n/FixedTexts.h"
#include "ui/l10n/Strings.h"
#include "core/net/ApiClient.h"
#include "core/net/ApiExceptions.h"
#include "core/services/AuthService.h"
#include "core/services/ResolverService.h"
#include "core/services/ServiceError.h"
#include "core/storage/TokenStorage.h"
#include "core/utils/FilenameParser.h"
#include "core/utils/VideoFormat.h"
#include "features/home/FileSelection.h"
#include "features/home/HomeNotifier.h"
#include "features/home/IntakeRules.h"
#include "features/home/LocalImport.h"
#include "features/video_player/VideoPlayerRegistry.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QTimer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcIntake, "ciravo.home.intake")

HomeIntake::HomeIntake(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_import(new LocalImport(m_deps.libraryFolder, this))
{
}

HomeIntake::~HomeIntake() = default;

// The flag is shown to the outside and also locks handleSubmit, so a path that sets it has to
// clear it again before it ends or asks for a sign-in.
void HomeIntake::setResolving(bool on)
{
    if (on == m_isResolving)
        return;
    m_isResolving = on;
    Q_EMIT isResolvingChanged();
}

void HomeIntake::setLoggedIn(bool on)
{
    if (on == m_isLoggedIn)
        return;
    m_isLoggedIn = on;
    Q_EMIT isLoggedInChanged();
}

// --- classification ------------------------------------------------------------------------------

QCoro::Task<> HomeIntake::handleSubmit(QString text)
{
    if (m_isResolving)
        co_return;
    if (IntakeRules::classify(text) == IntakeRules::InputKind::address) {
        const ResolverService &r = *m_deps.resolver;
        if (r.isGoogleDriveFolder(text) || r.isOneDriveFolder(text) || r.isFshareFolder(text))
            co_await resolveFolderUrl(text);
        else
            addUrlToLibrary(text);
        co_return;
    }
    co_await resolveCode(text);
}

void HomeIntake::screenShown()
{
    if (m_screenShown)
        return;
    // Set before the links are handled, otherwise handleDeepLink would put them back into the
    // waiting list.
    m_screenShown = true;
    if (!m_deps.library->isInitialized())
        m_deps.library->initInBackground();
    if (m_deps.preloadHostAccounts)
        m_deps.preloadHostAccounts();
    // The exchange empties the waiting list while taking it. The link the application was started
    // with goes in front, so it is handled before those that arrived while waiting.
    QStringList links = std::exchange(m_waitingLinks, {});
    if (m_deps.initialLink) {
        const QString initial = m_deps.initialLink();
        if (!initial.isEmpty())
            links.prepend(initial);
    }
    for (const QString &link : links)
        handleDeepLink(link);
}

void HomeIntake::handleDeepLink(const QString &link)
{
    if (!m_screenShown) {
        m_waitingLinks.append(link);
        return;
    }
    const std::optional<QString> code = IntakeRules::deepLinkCode(link);
    if (!code)
        return;
    qCInfo(lcIntake).noquote() << "[deeplink] link received";
    QPointer<HomeIntake> self(this);
    const QString text = *code;
    // After the current frame, like typed text; the busy rule applies when it runs.
    QTimer::singleShot(0, this, [self, text] {
        if (self)
            self->submit(text);
    });
}

// --- sign-in -------------------------------------------------------------------------------------

void HomeIntake::askSignIn(Step next)
{
    // There is room for one step, so a newer request replaces an older one. It is stored before
    // the signal, so a handler that signs in at once finds it.
    m_afterSignIn = std::move(next);
    Q_EMIT signInRequested();
}

void HomeIntake::afterSignIn()
{
    m_deps.library->startMergeFromCloud();
    if (m_deps.recordDeviceSession)
        m_deps.recordDeviceSession();
    setLoggedIn(true);
}

void HomeIntake::signInSucceeded()
{
    afterSignIn();
    // The step is taken out before it runs, because it may ask for a sign-in again and store a new
    // step, which clearing afterwards would wipe out. The stored lambdas are not coroutines
    // themselves: they copy their captures into by-value parameters, so the running task does not
    // depend on the lambda, which is destroyed here.
    if (Step next = std::exchange(m_afterSignIn, {}))
        next();
}

void HomeIntake::signInCancelled()
{
    m_afterSignIn = {};
}

void HomeIntake::refreshLoginState()
{
    runRefreshLoginState();
}

QCoro::Task<> HomeIntake::runRefreshLoginState()
{
    QPointer<HomeIntake> self(this);
    // Stays false when the check throws, so an unknown state is shown as signed out.
    bool signedIn = false;
    try {
        signedIn = co_await m_deps.auth->isLoggedIn();
    } catch (const std::exception &e) {
        qCWarning(lcIntake).noquote() << "[HomeScreen] sign-in state unknown:" << e.what();
    }
    if (self)
        setLoggedIn(signedIn);
}

void HomeIntake::restoreFromCloud()
{
    runRestore();
}

QCoro::Task<> HomeIntake::runRestore()
{
    QPointer<HomeIntake> self(this);
    QString failure;
    try {
        co_await m_deps.library->syncFromCloud();
    } catch (const ServiceError &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        qCWarning(lcIntake).noquote() << "[HomeScreen] restore from the cloud failed:" << e.what();
        failure = m_deps.strings->table().connectionError;
    }
    if (self)
        Q_EMIT message(failure.isEmpty() ? m_deps.strings->table().syncComplete : failure);
}

// --- codes ---------------------------------------------------------------------------------------

QCoro::Task<> HomeIntake::resolveCode(QString code)
{
    QPointer<HomeIntake> self(this);
    const QString c = code.trimmed();
    setResolving(true);
    std::optional<PostMeta> meta;
    // The handlers just note what happened. The reaction follows after the pointer test, because
    // it uses members and the object may have been destroyed by the time the request fails.
    enum class Failure { none, unauthorized, notFound, other } failure = Failure::none;
    try {
        meta = co_await m_deps.api->resolveCode(c);
    } catch (const UnauthorizedException &) {
        failure = Failure::unauthorized;
    } catch (const NotFoundException &) {
        failure = Failure::notFound;
    } catch (const std::exception &e) {
        qCWarning(lcIntake).noquote() << "[HomeScreen] resolveCode error: " + QString::fromUtf8(e.what());
        failure = Failure::other;
    }
    if (!self)
        co_return;
    switch (failure) {
    case Failure::unauthorized:
        // Cleared before asking, since the sign-in may take any time or be cancelled, and new text
        // has to be accepted meanwhile. After signing in, the whole lookup is repeated.
        setResolving(false);
        askSignIn([this, code] { return resolveCode(code); });
        co_return;
    case Failure::notFound:
        setResolving(false);
        Q_EMIT message(m_deps.strings->table().invalidCode);
        co_return;
    case Failure::other:
        setResolving(false);
        Q_EMIT message(m_deps.strings->table().connectionError);
        co_return;
    case Failure::none:
        break;
    }

    std::optional<QString> token;
    try {
        token = co_await m_deps.tokens->getToken();
    } catch (const std::exception &e) {
        qCWarning(lcIntake).noquote() << "[HomeScreen] token unreadable:" << e.what();
    }
    if (!self)
        co_return;
    const PostMeta post = *meta;
    // An unreadable token is treated like a missing one. The post is already known here, so the
    // step after sign-in goes straight to its files without a second lookup.
    if (!token) {
        setResolving(false);
        askSignIn([this, post, code] { return fetchFilesFromMeta(post, code); });
        co_return;
    }
    // A check that throws leaves this false, which leads to the same message as an account that
    // may not use codes.
    bool mayUseCodes = false;
    try {
        mayUseCodes = co_await m_deps.auth->isNimbraUser();
    } catch (const std::exception &e) {
        qCWarning(lcIntake).noquote() << "[HomeScreen] account check failed:" << e.what();
    }
    if (!self)
        co_return;
    if (mayUseCodes) {
        // The busy mark stays set across this call; fetchFilesFromMeta clears it when it is done.
        co_await fetchFilesFromMeta(post, code);
        co_return;
    }
    setResolving(false);
    Q_EMIT message(m_deps.strings->table().codeNeedsOtherAccount);
    askSignIn([this, post, code] { return fetchFilesFromMeta(post, code); });
}

QCoro::Task<> HomeIntake::fetchFilesFromMeta(PostMeta meta, QString code)
{
    QPointer<HomeIntake> self(this);
    setResolving(true);
    bool unauthorized = false;
    bool failed = false;
    try {
        const ResolverResult result = co_await m_deps.resolver->resolvePostMeta(meta);
        if (!self)
            co_return;
        if (result.isEmpty()) {
            Q_EMIT message(m_deps.strings->table().noFilesFound);
            setResolving(false);
            co_return;
        }
        // Recorded before the sheet opens, so the entry remains even if the user closes the sheet
        // without adding anything.
        m_deps.library->addRecentEntry({code, meta.title, false, QDateTime::currentDateTime()});
        const QString trimmed = code.trimmed();
        // A blank code becomes no code at all, which makes the sheet open in folder mode.
        const std::optional<QString> sourceCode = trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
        const QString title = IntakeRules::postTitle(meta);
        // Returns when the sheet has closed, not when it has opened. The busy mark therefore stays
        // set while the sheet is open, and text submitted meanwhile is dropped.
        co_await showFileSelection(IntakeRules::annotateWithCode(result, sourceCode), title, sourceCode, meta);
    } catch (const UnauthorizedException &) {
        unauthorized = true;
    } catch (const std::exception &e) {
        qCWarning(lcIntake).noquote() << "[HomeScreen] fetchFilesFromMeta error: " + QString::fromUtf8(e.what());
        failed = true;
    }
    if (!self)
        co_return;
    if (unauthorized)
        askSignIn([this, meta, code] { return fetchFilesFromMeta(meta, code); });
    else if (failed)
        Q_EMIT message(m_deps.strings->table().connectionError);
    setResolving(false);
}

QCoro::Task<> HomeIntake::showFileSelection(ResolverResult result, QString title, std::optional<QString> sourceCode,
                                            std::optional<PostMeta> meta)
{
    QPointer<ResolverService> resolver = m_deps.resolver;
    FileSelection::PageLister lister = [resolver](MediaGroup group, std::optional<QString> token) -> QCoro::Task<EpisodesPage> {
        // The sheet catches this and shows the folder as failed. The captured pointer is read
        // before the wait below and must not be read after it, as the captures live in the sheet's
        // stored function.
        if (!resolver)
            throw ServiceError(QStringLiteral("resolver gone"));
        co_return co_await resolver->listEpisodesPage(std::move(group), std::move(token));
    };
    QPointer<FileSelection> sheet = new FileSelection(std::move(result), std::move(title), std::move(sourceCode),
                                                      std::move(meta), std::move(lister), m_deps.library, this);
    Q_EMIT fileSelectionOpened(sheet);
    // A handler of the signal above may already have closed or deleted the sheet. The closed
    // signal is sent once, so waiting for it after that would never end.
    if (sheet && sheet->isOpen())
        co_await qCoro(sheet.data(), &FileSelection::closed);
    // Deleted later and not at once, because the closed signal comes from the sheet's own code,
    // which may still be running.
    if (sheet)
        sheet->deleteLater();
}

// --- folder links --------------------------------------------------------------------------------

QCoro::Task<> HomeIntake::resolveFolderUrl(QString url)
{
    QPointer<HomeIntake> self(this);
    setResolving(true);
    QString report;
    try {
        const ResolverResult result = co_await m_deps.resolver->resolveFolderUrl(url);
        if (!self)
            co_return;
        if (result.isEmpty()) {
            Q_EMIT message(m_deps.strings->table().noFilesFound);
            setResolving(false);
            co_return;
        }
        const ResolverService &r = *m_deps.resolver;
        // The last case needs no test of its own, because handleSubmit lets just these three kinds
        // of folder link through. The label serves as sheet title and as name of the recent entry.
        const QString label = r.isGoogleDriveFolder(url) ? QStringLiteral("Google Drive")
            : r.isOneDriveFolder(url)                    ? QStringLiteral("OneDrive")
                                                         : QStringLiteral("Fshare");
        m_deps.library->addRecentEntry({url, label, true, QDateTime::currentDateTime()});
        co_await showFileSelection(result, label, std::nullopt, std::nullopt);
    } catch (const ApiException &e) {
        report = e.message();
    } catch (const NotFoundException &) {
        report = FixedTexts::folderNotShared();
    } catch (const ServiceError &e) {
        report = e.message();
    } catch (const std::exception &e) {
        qCWarning(lcIntake).noquote() << "[HomeScreen] resolveFolderUrl error: " + QString::fromUtf8(e.what());
        report = m_deps.strings->table().connectionError;
    }
    if (!self)
        co_return;
    if (!report.isEmpty())
        Q_EMIT message(report);
    setResolving(false);
}

// --- direct addresses ----------------------------------------------------------------------------

void HomeIntake::addUrlToLibrary(const QString &typed)
{
    const AppStrings &texts = m_deps.strings->table();
    const std::optional<QString> normalized = IntakeRules::normalizedAddress(typed);
    if (!normalized) {
        // Not an address at all: nothing to add.
        Q_EMIT message(texts.unsupportedFormat(typed));
        return;
    }
    const QString &url = *normalized;
    const QString name = IntakeRules::directAddressName(url);
    const QString extension = IntakeRules::extensionOf(name);
    const auto format = extension.isEmpty() ? std::nullopt : VideoFormatParsing::toVideoFormat(extension);
    if (!format) {
        // Names the extension when there is one, else the whole address, so the message always has
        // something to show.
        Q_EMIT message(texts.unsupportedFormat(extension.isEmpty() ? url : extension));
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const MediaFile file = IntakeRules::fileRecord(name, url, 0, *format, now);
    const IntakeRules::SortedFiles sorted = IntakeRules::sortIntoFilmsAndSeries({file}, QStringLiteral("url:"), now);
    // A single file needs one branch or the other; importFiles can get a mixture and so tests both
    // lists.
    if (!sorted.films.isEmpty())
        m_deps.library->addFiles(sorted.films);
    else
        m_deps.library->addSeriesEpisodes(sorted.series);
    m_deps.library->addRecentEntry({url, name, true, now});
    Q_EMIT message(texts.fileAdded(name));
}

// --- local files ---------------------------------------------------------------------------------

QCoro::Task<> HomeIntake::importFiles(QStringList paths)
{
    QPointer<HomeIntake> self(this);
    if (paths.isEmpty())
        co_return;
    const QList<MediaFile> made = co_await m_import->copyAll(paths);
    if (!self)
        co_return;
    if (made.isEmpty()) {
        Q_EMIT message(m_deps.strings->table().noFilesAdded);
        co_return;
    }
    const IntakeRules::SortedFiles sorted =
        IntakeRules::sortIntoFilmsAndSeries(made, QStringLiteral("local:"), QDateTime::currentDateTime());
    if (!sorted.films.isEmpty())
        m_deps.library->addFiles(sorted.films);
    if (!sorted.series.isEmpty())
        m_deps.library->addSeriesEpisodes(sorted.series);
    // Counts the records that came back from copying, not the paths handed in.
    Q_EMIT message(m_deps.strings->table().nAdded(int(made.size())));
}

// --- continue card -------------------------------------------------------------------------------

QString HomeIntake::prepareContinue() const
{
    // Without a last opened file the empty text says there is nothing to continue. Otherwise the
    // file is registered with the players and its id is handed out in place of the record.
    const auto &file = m_deps.library->state().lastOpenedFile();
    if (!file)
        return {};
    return m_deps.players->registerFile(*file).id;
}
