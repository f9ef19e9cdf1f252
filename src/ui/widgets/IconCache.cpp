/*
 * Turns an icon name, colour and size into an image, rendering outside the lock so that a slow SVG
 * does not hold up other threads' lookups.
 */
#include "ui/widgets/IconCache.h"

#include <QColor>
#include <QFile>
#include <QMutexLocker>
#include <QPainter>
#include <QSvgRenderer>

QByteArray IconCache::tintedSvg(const QString &name, const QString &colour)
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
    if (color.isValid()) {
        svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
        // HexRgb drops the alpha, so it becomes opacity on the root: #80FF0000 gives #ff0000 with
        // opacity 0.502.
        if (color.alpha() != 255)
            svg.replace("<svg ", "<svg opacity=\"" + QByteArray::number(color.alphaF(), 'f', 3) + "\" ");
    }
    return svg;
}

QImage IconCache::image(const QString &name, const QString &colour, QSize size)
{
    const QString key = name + QLatin1Char('?') + colour + QLatin1Char('@') + QString::number(size.width())
        + QLatin1Char('x') + QString::number(size.height());
    {
        QMutexLocker lock(&m_mutex);
        // Copied while locked, since another thread's insert may evict the cached object.
        if (const QImage *cached = m_images.object(key))
            return *cached;
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(tintedSvg(name, colour));
    // An unreadable icon stays transparent and is cached like the others.
    if (renderer.isValid()) {
        QPainter painter(&image);
        renderer.render(&painter);
    }
    QMutexLocker lock(&m_mutex);
    ++m_rendered;
    // The cache owns the new copy. A 64x64 image costs 16 KiB; an 8x8 one (256 bytes) would round
    // to 0, so it counts as 1.
    m_images.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes() / 1024));
    return image;
}

int IconCache::renderedCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_rendered;
}
