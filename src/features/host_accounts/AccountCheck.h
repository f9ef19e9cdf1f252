#pragma once

#include "core/models/MediaEnums.h"

#include <QCoroTask>
#include <QJSValue>
#include <QMap>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AsyncValueSignal;
class HostAccount;

// The check in front of every play or download of a host file: a file of an account host
// (Fshare, PikPak) may go on only when an account of that host is stored. Without one, the user is
// asked (prompt), may open the host's account dialog, and after a connect the library (which
// carries the accounts) is pushed to the cloud.
//
// The window shows the prompt and the dialog while `stage` says so (AccountCheckPrompts.qml) and
// reports the user's answers back. Checks that overlap run one after the other, so a second one
// finds the account the first one connected.
class AccountCheck : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the container makes the one check")
    Q_PROPERTY(Stage stage READ stage NOTIFY stageChanged)
    Q_PROPERTY(QString host READ hostName NOTIFY stageChanged)
    Q_PROPERTY(QString promptTitle READ promptTitle NOTIFY stageChanged)
    Q_PROPERTY(QString promptText READ promptText NOTIFY stageChanged)
    Q_PROPERTY(QString closeLabel READ closeLabel CONSTANT)
    Q_PROPERTY(QString updateLabel READ updateLabel CONSTANT)
public:
    enum class Stage { Idle, Prompt, Dialog };
    Q_ENUM(Stage)

    AccountCheck(QMap<SourceHost, HostAccount *> accounts, std::function<void()> pushLibrary,
                 QObject *parent = nullptr);
    ~AccountCheck() override;

    // The host whose account a file path needs: fshare for "fshare:file:", pikpak for
    // "pikpak:file:", none for every other path.
    static std::optional<SourceHost> accountHostOf(const QString &path);

    // Whether the caller may go on with the file at `path`.
    QCoro::Task<bool> checkCredentialsAndProceed(QString path);
    // The same for QML: calls `onAnswer(true or false)` when the answer is known.
    Q_INVOKABLE void checkCredentialsAndProceed(const QString &path, const QJSValue &onAnswer);

    // The user's answers.
    Q_INVOKABLE void answerPrompt(bool update);
    Q_INVOKABLE void answerDialog(bool yes);

    Stage stage() const { return m_stage; }
    QString hostName() const;
    QString promptTitle() const;
    QString promptText() const;
    QString closeLabel() const;
    QString updateLabel() const;

Q_SIGNALS:
    void stageChanged();
    void answered(bool yes);
    void becameIdle();

private:
    QCoro::Task<> answerLater(QString path, QJSValue onAnswer);
    // Shows a stage and waits for the user's answer to it.
    QCoro::Task<bool> ask(Stage stage, SourceHost host);
    void setStage(Stage stage, std::optional<SourceHost> host);

    QMap<SourceHost, HostAccount *> m_accounts;
    std::function<void()> m_pushLibrary;
    Stage m_stage = Stage::Idle;
    bool m_running = false;
    std::optional<SourceHost> m_host;
    std::optional<bool> m_answer; // the answer to the stage shown
};
