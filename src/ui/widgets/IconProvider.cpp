#include "ui/widgets/IconProvider.h"

#include <QRunnable>

namespace {

// Rasterises one icon on the provider's pool and hands the image over with a signal, which reaches
// the response on its own thread (and not at all once the engine has dropped the response).
class IconJob : public QObject, public QRunnable {
    Q_OBJECT
public:
    IconJob(std::shared_ptr<IconCache> cache, QString name, QString colour, QSize size)
        : m_cache(std::move(cache)), m_name(std::move(name)), m_colour(std::move(colour)), m_size(size)
    {
    }

    void run() override { Q_EMIT done(m_cache->image(m_name, m_colour, m_size)); }

Q_SIGNALS:
    void done(const QImage &image);

private:
    std::shared_ptr<IconCache> m_cache;
    QString m_name;
    QString m_colour;
    QSize m_size;
};

class IconResponse : public QQuickImageResponse {
public:
    void deliver(const QImage &image)
    {
        m_image = image;
        Q_EMIT finished();
    }

    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }

private:
    QImage m_image;
};

} // namespace

IconProvider::IconProvider()
    : m_cache(std::make_shared<IconCache>())
{
    m_pool.setMaxThreadCount(1); // icons are small: one worker leaves the other cores to the interface
}

IconProvider::~IconProvider()
{
    m_pool.waitForDone();
}

QQuickImageResponse *IconProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    const QSize size = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : defaultSize;
    auto *response = new IconResponse;
    auto *job = new IconJob(m_cache, id.section(QLatin1Char('?'), 0, 0), id.section(QLatin1Char('?'), 1), size);
    QObject::connect(job, &IconJob::done, response, &IconResponse::deliver, Qt::QueuedConnection);
    m_pool.start(job);
    return response;
}

#include "IconProvider.moc"
