#pragma once

#include "ui/widgets/IconCache.h"

#include <QQuickAsyncImageProvider>
#include <QThreadPool>
#include <memory>

// Serves the program's SVG icons, tinted: "image://icon/<name>?<colour>" is assets/icons/<name>.svg
// with every "currentColor" replaced by the colour (#RRGGBB or #AARRGGBB). Icons are rasterised off
// the interface thread, once per name, colour and size (see IconCache).
class IconProvider : public QQuickAsyncImageProvider {
public:
    static constexpr QSize defaultSize{24, 24};

    IconProvider();
    ~IconProvider() override;
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    IconCache &cache() { return *m_cache; }

private:
    std::shared_ptr<IconCache> m_cache;
    QThreadPool m_pool;
};
