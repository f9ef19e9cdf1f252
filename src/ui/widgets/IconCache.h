#pragma once

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QSize>
#include <QString>

// The program's SVG icons rasterised, tinted and kept: each name, colour and size is rendered once
// and then served from memory. Safe to use from several threads at once.
class IconCache {
public:
    // "currentColor" in assets/icons/<name>.svg is replaced by the colour (#RRGGBB or #AARRGGBB);
    // a name that is not a plain word, or names no icon, gives a transparent image.
    QImage image(const QString &name, const QString &colour, QSize size);
    // How many images were rendered so far (each one once, while it stays in the cache).
    int renderedCount() const;

    static QByteArray tintedSvg(const QString &name, const QString &colour);

private:
    mutable QMutex m_mutex;
    QCache<QString, QImage> m_images{16 * 1024}; // cost in KiB
    int m_rendered = 0;
};
