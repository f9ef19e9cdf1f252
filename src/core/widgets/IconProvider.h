#pragma once

#include <QQuickImageProvider>

// Serves the program's SVG icons, tinted: "image://icon/<name>?<colour>" renders
// assets/icons/<name>.svg with every "currentColor" replaced by the colour (#RRGGBB or #AARRGGBB).
class IconProvider : public QQuickImageProvider {
public:
    IconProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    static QByteArray tintedSvg(const QString &name, const QString &colour);
};
