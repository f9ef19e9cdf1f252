#pragma once

#include <QCoroTask>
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
// the program on the same data dir, which hands them over through a local socket and exits.
//
// The same socket carries the command line's requests to the running program: a line that begins
// with "@" is a command ("@library-import /path/backup.json"), answered with one line each before
// the final "ok". Programs that predate commands ignore such lines (they are not links) and answer
// only "ok", which the sender reads as "not taken".
class DeepLinkIntake : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the container")
public:
    static constexpr const char *kScheme = "ciravo";

    explicit DeepLinkIntake(QString socketName, QObject *parent = nullptr);
    ~DeepLinkIntake() override;

    // Links of the given arguments (those whose scheme is `ciravo`).
    static QStringList linksIn(const QStringList &arguments);

    // When a program of this data dir already runs, hands it `links` (possibly none, which just
    // raises its window) and returns true: the caller exits. Otherwise starts listening and returns
    // false. Runs before the event loop starts.
    bool handOverOrListen(const QStringList &links);

    // Answers a command (the text after "@") with one line.
    using CommandHandler = std::function<QCoro::Task<QString>(const QString &command)>;
    void setCommandHandler(CommandHandler handler);
    // The same for long commands, which may report progress meanwhile: each report reaches the
    // sender at once as a line beginning with "~".
    using Progress = std::function<void(const QString &report)>;
    using ReportingCommandHandler = std::function<QCoro::Task<QString>(const QString &command, Progress progress)>;
    void setReportingCommandHandler(ReportingCommandHandler handler) { m_commandHandler = std::move(handler); }
    // Sends commands to the running program of that socket and answers its answer lines (in order,
    // one per command; fewer when it does not know commands); none when no program runs there.
    // Progress reports go to `onProgress` as they come. Gives up after `timeoutMs` without a line.
    static std::optional<QStringList> sendCommands(const QString &socketName, const QStringList &commands,
                                                   int timeoutMs = 60000, const Progress &onProgress = {});

    void setInitialLink(const QString &link) { m_initialLink = link; }
    Q_INVOKABLE QString initialLink() const { return m_initialLink; }

Q_SIGNALS:
    void linkReceived(const QString &link);
    void activationRequested();

private:
    void onNewConnection();
    QCoro::Task<> answerPeer(QPointer<QLocalSocket> socket, QList<QByteArray> lines);

    QString m_socketName;
    QString m_initialLink;
    QLocalServer *m_server = nullptr;
    ReportingCommandHandler m_commandHandler;
};
