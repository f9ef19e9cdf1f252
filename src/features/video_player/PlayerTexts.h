/*
 * Supplies fixed strings through static functions, most of which double as getters of QML
 * properties, so both sides read the same literal. It holds no state, and because the properties
 * are CONSTANT a binding has no change signal to wait for. The error messages have no property and
 * are not invokable, so QML cannot reach them through this type.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The player's own texts: Vietnamese in both interface languages. C++ reads the static functions,
// QML the singleton's properties.
class PlayerTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString back READ back CONSTANT)
    Q_PROPERTY(QString enterFullScreen READ enterFullScreen CONSTANT)
    Q_PROPERTY(QString exitFullScreen READ exitFullScreen CONSTANT)
    Q_PROPERTY(QString play READ play CONSTANT)
    Q_PROPERTY(QString pause READ pause CONSTANT)
    Q_PROPERTY(QString replay10 READ replay10 CONSTANT)
    Q_PROPERTY(QString forward10 READ forward10 CONSTANT)
    Q_PROPERTY(QString seekBar READ seekBar CONSTANT)
    Q_PROPERTY(QString position READ position CONSTANT)

public:
    using QObject::QObject;

    static QString fileNotFound() { return QStringLiteral("Không tìm thấy file"); }
    // The reason is appended unchanged; an empty one leaves the text ending in a colon and a
    // space.
    static QString playUrlFailed(const QString &reason) { return QStringLiteral("Không lấy được URL phát: ") + reason; }
    static QString nasUnreachable()
    {
        return QStringLiteral("Không thể kết nối NAS. Vui lòng đảm bảo thiết bị đang cùng mạng với NAS.");
    }
    // From here down each function is the READ getter of a property, so renaming one means
    // changing its Q_PROPERTY line too.
    static QString back() { return QStringLiteral("Quay lại"); }
    static QString enterFullScreen() { return QStringLiteral("Toàn màn hình"); }
    static QString exitFullScreen() { return QStringLiteral("Thu nhỏ"); }
    static QString play() { return QStringLiteral("Phát"); }
    static QString pause() { return QStringLiteral("Tạm dừng"); }
    static QString replay10() { return QStringLiteral("Lùi 10 giây"); }
    static QString forward10() { return QStringLiteral("Tới 10 giây"); }
    static QString seekBar() { return QStringLiteral("Thanh tua"); }
    static QString position() { return QStringLiteral("Thời gian phát"); }
};
