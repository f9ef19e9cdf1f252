#pragma once

#include "core/models/PostMeta.h"
#include "core/services/ResolverResult.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class ApiClient;
class AuthService;
class FileSelection;
class HomeNotifier;
class LocalImport;
class ResolverService;
class Strings;
class TokenStorage;
class VideoPlayerRegistry;

// The home screen's intake and account state: everything the user brings into the library by typing,
// pasting, picking or clicking a link (catalogue codes, shared-folder links, direct addresses, local
// files), the busy state while an intake runs, and whether a user is signed in. Results are reported
// through `message`; the sign-in sheet and the file selection sheet are asked for through signals
// that the screen answers.
class HomeIntake : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("features/home/LocalImport.h")
    Q_MOC_INCLUDE("features/home/FileSelection.h")
    Q_PROPERTY(bool isResolving READ isResolving NOTIFY isResolvingChanged)
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY isLoggedInChanged)
    Q_PROPERTY(LocalImport *localImport READ localImport CONSTANT)
public:
    struct Dependencies {
        ApiClient *api = nullptr;
        TokenStorage *tokens = nullptr;
        AuthService *auth = nullptr;
        ResolverService *resolver = nullptr;
        HomeNotifier *library = nullptr;
        Strings *strings = nullptr;
        VideoPlayerRegistry *players = nullptr;
        QString libraryFolder;
        // Records this device's sign-in in the cloud (never throws).
        std::function<QCoro::Task<>()> recordDeviceSession;
        // The link that launched the program (empty without one).
        std::function<QString()> initialLink;
        // Starts reading the saved host accounts, so that they are at hand when a file plays.
        std::function<void()> preloadHostAccounts;
    };

    explicit HomeIntake(Dependencies dependencies, QObject *parent = nullptr);
    ~HomeIntake() override;

    bool isResolving() const { return m_isResolving; }
    bool isLoggedIn() const { return m_isLoggedIn; }
    LocalImport *localImport() const { return m_import; }

    // One typed, pasted or chosen input: an address ("http://" or "https://") is a folder link or a
    // direct video address, anything else a catalogue code. Ignored while an intake runs.
    Q_INVOKABLE void submit(const QString &text) { handleSubmit(text); }
    QCoro::Task<> handleSubmit(QString text);
    // The home screen is shown: loads the library (once), starts reading the saved host accounts,
    // and from now on takes links of the program's scheme, beginning with the one that launched it.
    Q_INVOKABLE void screenShown();
    // A link of the program's scheme: its code is submitted like typed text. Links that come before
    // the home screen is shown wait for it.
    Q_INVOKABLE void handleDeepLink(const QString &link);
    // Copies picked local files into the library folder and adds them as films and series.
    Q_INVOKABLE void importLocalFiles(const QStringList &paths) { importFiles(paths); }
    QCoro::Task<> importFiles(QStringList paths);

    Q_INVOKABLE void refreshLoginState();
    // After any successful sign-in started from the home screen: merges the cloud library, records
    // this device's sign-in, marks the user signed in.
    Q_INVOKABLE void afterSignIn();
    // The sign-in sheet asked for by `signInRequested` succeeded: afterSignIn, then the intake goes on.
    Q_INVOKABLE void signInSucceeded();
    // The sheet was closed without signing in: the intake ends with nothing added.
    Q_INVOKABLE void signInCancelled();
    // Replaces the library with the cloud copy and reports the outcome.
    Q_INVOKABLE void restoreFromCloud();
    // Hands the last opened file to the player and answers its id (empty when there is none).
    Q_INVOKABLE QString prepareContinue() const;

Q_SIGNALS:
    void isResolvingChanged();
    void isLoggedInChanged();
    // A result for the user (a snack bar).
    void message(const QString &text);
    // The sign-in sheet should open; its outcome comes back through signInSucceeded / signInCancelled.
    void signInRequested();
    // The file selection sheet should open over the screen; the intake waits until it closes.
    void fileSelectionOpened(FileSelection *sheet);

private:
    using Step = std::function<QCoro::Task<>()>;

    QCoro::Task<> resolveCode(QString code);
    QCoro::Task<> fetchFilesFromMeta(PostMeta meta, QString code);
    QCoro::Task<> resolveFolderUrl(QString url);
    void addUrlToLibrary(const QString &url);
    QCoro::Task<> showFileSelection(ResolverResult result, QString title, std::optional<QString> sourceCode,
                                    std::optional<PostMeta> meta);
    QCoro::Task<> runRefreshLoginState();
    QCoro::Task<> runRestore();
    void askSignIn(Step next);
    void setResolving(bool on);
    void setLoggedIn(bool on);

    Dependencies m_deps;
    LocalImport *m_import;
    bool m_isResolving = false;
    bool m_isLoggedIn = false;
    bool m_screenShown = false;
    QStringList m_waitingLinks;
    Step m_afterSignIn;
};
