#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QLocalServer;

// Receives `ciravo:` links: the one that launched the program, and those given to a later start of
// the program on the same data dir, which hands them over through a local socket and exits.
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

    void setInitialLink(const QString &link) { m_initialLink = link; }
    Q_INVOKABLE QString initialLink() const { return m_initialLink; }

Q_SIGNALS:
    void linkReceived(const QString &link);
    void activationRequested();

private:
    void onNewConnection();

    QString m_socketName;
    QString m_initialLink;
    QLocalServer *m_server = nullptr;
};
