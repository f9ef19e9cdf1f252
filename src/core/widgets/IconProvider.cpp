/*
 * Draws icons by editing the SVG text before it is rendered. requestImage() splits the id at the
 * first "?", tintedSvg() loads and colours the source, and the result is painted onto a
 * transparent image. A refused name or missing file yields empty data, so the image stays blank.
 */
#include "core/widgets/IconProvider.h"

#include <QColor>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

IconProvider::IconProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QByteArray IconProvider::tintedSvg(const QString &name, const QString &colour)
{
    // Names are plain words; anything else could reach outside the icon folder.
    for (QChar c : name) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_'))
            return {};
    }
    QFile file(QStringLiteral(":/qt/qml/Ciravo/assets/icons/") + name + QStringLiteral(".svg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = file.readAll();
    const QColor color(colour);
    // An empty or unreadable colour leaves the SVG as it was.
    if (color.isValid()) {
        svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
        // HexRgb drops the alpha, so it goes on the root element instead: #80FF0000 gives fill
        // #ff0000 and opacity 0.502 (128 / 255).
        if (color.alpha() != 255)
            svg.replace("<svg ", "<svg opacity=\"" + QByteArray::number(color.alphaF(), 'f', 3) + "\" ");
    }
    return svg;
}

QImage IconProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const QString name = id.section(QLatin1Char('?'), 0, 0);
    const QString colour = id.section(QLatin1Char('?'), 1);
    QSvgRenderer renderer(tintedSvg(name, colour));
    const QSize target = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(24, 24);
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (renderer.isValid()) {
        QPainter painter(&image);
        renderer.render(&painter);
    }
    if (size)
        *size = target;
    return image;
}
