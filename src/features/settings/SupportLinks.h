#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>


// The maker's website and fan page of the other-settings page (deployment settings), opened in the
// system browser.
class SupportLinks : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString makerDomain READ makerDomain CONSTANT)
    Q_PROPERTY(QString websiteUrl READ websiteUrl CONSTANT)
    Q_PROPERTY(QString fanpageUrl READ fanpageUrl CONSTANT)
public:
    SupportLinks(QString makerDomain, QString websiteUrl, QString fanpageUrl, QObject *parent = nullptr);

    QString makerDomain() const { return m_makerDomain; }
    QString websiteUrl() const { return m_websiteUrl; }
    QString fanpageUrl() const { return m_fanpageUrl; }

    // Opens an http or https address in the system browser; anything else is refused.
    Q_INVOKABLE bool open(const QString &url) const;

private:
    QString m_makerDomain;
    QString m_websiteUrl;
    QString m_fanpageUrl;
};
