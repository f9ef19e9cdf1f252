#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// For the file pickers of the screens: the local path of a file the system dialog chose.
class PickedFiles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // See LocalFileUrls::localPathOf.
    Q_INVOKABLE QString localPathOf(const QString &url) const;
};
