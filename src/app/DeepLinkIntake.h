#pragma once

#include <QCoroTask>
#include <QHash>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class QLocalServer;

// Receives `ciravo:` links: the one that launched the program, and those given to a later start of
// the program on the same data dir, which hands them over through the instance socket and exits.
//
// The same socket carries the files of a later `play` (the window opens the player on them) and the
// command line's requests to the running window ("library-import /path/backup.json"), answered one
// by one. The socket lives in a folder only this user can enter, and each end checks that the other
// runs as the same user. Messages are framed (InstanceMessages), so no text can become another
// message. A peer that stays silent, floods or breaks the framing is dropped, and only a few
// peers are served at once (the others wait their turn).
class DeepLinkIntake : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the container")
public:
    static constexpr const char *kScheme = "ciravo";
    static constexpr int kMaxPeers = 8;
    static constexpr int kIdleTimeoutMs = 5000;
    static constexpr qsizetype kMaxRequestBytes = 256 * 1024;

    explicit DeepLinkIntake(QString socketName, QObject *parent = nullptr);
    ~DeepLinkIntake() override;

    // Links of the given arguments (those whose scheme is `ciravo`).
    static QStringList linksIn(const QStringList &arguments);

    // When a program of this data dir already runs, hands it `links` (possibly none, which just
    // raises its window) and the files or addresses to play, and returns true: the caller exits.
    // Otherwise starts listening and returns false. Runs before the event loop starts.
    bool handOverOrListen(const QStringList &links, const QStringList &playTargets = {});
    // Whether it listens: after handOverOrListen answered false, a program that does not listen
    // cannot tell whether another runs on its data dir, and must not start beside it.
    bool isListening() const;
    // Why it does not listen (the local server's description).
    QString listenError() const { return m_listenError; }
    // Whether a program of this socket runs (as this user).
    static bool isRunning(const QString &socketName);

    // Answers a command with one line.
    using CommandHandler = std::function<QCoro::Task<QString>(const QString &command)>;
    void setCommandHandler(CommandHandler handler);
    // The same for long commands, which may report progress meanwhile: each report reaches the
    // sender at once.
    using Progress = std::function<void(const QString &report)>;
    using ReportingCommandHandler = std::function<QCoro::Task<QString>(const QString &command, Progress progress)>;
    void setReportingCommandHandler(ReportingCommandHandler handler) { m_commandHandler = std::move(handler); }
    // Sends commands to the running program of that socket and answers its answer lines (in order,
    // one per command); none when no program runs there. Progress reports go to `onProgress` as
    // they come. Gives up after `timeoutMs` without a message.
    static std::optional<QStringList> sendCommands(const QString &socketName, const QStringList &commands,
                                                   int timeoutMs = 60000, const Progress &onProgress = {});

    void setInitialLink(const QString &link) { m_initialLink = link; }
    Q_INVOKABLE QString initialLink() const { return m_initialLink; }

    int peerCount() const { return int(m_peers.size()); }
    void setIdleTimeoutMs(int ms) { m_idleTimeoutMs = ms; }

Q_SIGNALS:
    void linkReceived(const QString &link);
    void playRequested(const QStringList &targets);
    void activationRequested();

private:
    struct Peer;
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);
    void dropPeer(QLocalSocket *socket, const char *why);
    QCoro::Task<> answerPeer(QPointer<QLocalSocket> socket, QStringList links, QStringList playTargets,
                             QStringList commands);

    QString m_socketName;
    QString m_initialLink;
    QLocalServer *m_server = nullptr;
    QString m_listenError;
    ReportingCommandHandler m_commandHandler;
    QHash<QLocalSocket *, std::shared_ptr<Peer>> m_peers;
    int m_idleTimeoutMs = kIdleTimeoutMs;
};
