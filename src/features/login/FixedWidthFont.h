#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The system's fixed-width font for texts whose characters must line up, such as a login code
// ("Consolas" or "Courier New" on Windows, the configured monospace font elsewhere).
class FixedWidthFont : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString family READ family CONSTANT)
public:
    using QObject::QObject;

    QString family() const;
};
