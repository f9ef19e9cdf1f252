// Icons rasterised off the interface thread, tinted, and kept: one rendering per name, colour and size.

#include "ui/widgets/IconProvider.h"

#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>
#include <memory>

Q_IMPORT_QML_PLUGIN(CiravoPlugin)

namespace {

// The colour the icon is drawn in: its most opaque pixel.
QColor inkOf(const QImage &image)
{
    // Starts at alpha 0, so an image with nothing drawn returns a fully transparent colour; the
    // test of refused names relies on that.
    QColor ink(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Edge pixels are smoothed and only partly opaque, so the strongest pixel gives the
            // true colour. Among equals the first one stays.
            if (c.alpha() > ink.alpha())
                ink = c;
        }
    }
    return ink;
}

QImage requested(IconProvider &provider, const QString &id, QSize size)
{
    // The caller owns the response. The spy on the next line sees only later signals, so the
    // provider must not finish before it is attached.
    std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(id, size));
    QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
    // After five seconds without an answer the result is a null image, which fails the callers'
    // size checks.
    if (!finished.wait(5000))
        return {};
    std::unique_ptr<QQuickTextureFactory> factory(response->textureFactory());
    return factory ? factory->image() : QImage();
}

} // namespace

class IconProviderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tintsAtTheRequestedSize_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("ink");
        // An id is the icon's name, a question mark and the colour.
        QTest::newRow("red") << "minus?#ff0000" << QSize(32, 32) << QColor(255, 0, 0);
        QTest::newRow("theme text") << "minus?#161210" << QSize(48, 48) << QColor(0x16, 0x12, 0x10);
        // QSize() is invalid, which stands for a request without a size; the provider must then
        // use its default size.
        QTest::newRow("no size asked") << "play?#00ff00" << QSize() << QColor(0, 255, 0);
    }

    void tintsAtTheRequestedSize()
    {
        QFETCH(QString, id);
        QFETCH(QSize, size);
        QFETCH(QColor, ink);
        IconProvider provider;
        const QImage image = requested(provider, id, size);
        QCOMPARE(image.size(), size.isValid() ? size : IconProvider::defaultSize);
        const QColor drawn = inkOf(image);
        // Checked before the colour: at least one pixel must be fully covered, or the colour read
        // would come from a blended edge.
        QCOMPARE(drawn.alpha(), 255);
        QCOMPARE(drawn.rgb(), ink.rgb());
    }

    void eachNameColourAndSizeIsRenderedOnce()
    {
        IconProvider provider;
        const QImage first = requested(provider, QStringLiteral("minus?#ff0000"), QSize(24, 24));
        QCOMPARE(provider.cache().renderedCount(), 1);
        const QImage again = requested(provider, QStringLiteral("minus?#ff0000"), QSize(24, 24));
        QCOMPARE(provider.cache().renderedCount(), 1);
        // Equal cache keys mean that both images share the same data, so the second request was
        // answered with the kept image and not with an equal copy.
        QCOMPARE(again.cacheKey(), first.cacheKey());
        requested(provider, QStringLiteral("minus?#00ff00"), QSize(24, 24));
        requested(provider, QStringLiteral("minus?#ff0000"), QSize(48, 48));
        // One rendering from the start, one for the new colour and one for the new size make 3.
        QCOMPARE(provider.cache().renderedCount(), 3);
    }

    void namesOutsideTheIconFolderDrawNothing_data()
    {
        QTest::addColumn<QString>("name");
        // The rows cover a name with no icon, a path that climbs out of the folder and an absolute
        // path.
        QTest::newRow("unknown") << "no-such-icon";
        QTest::newRow("parent folder") << "../images/logo-dark";
        QTest::newRow("absolute") << "/etc/passwd";
    }

    void namesOutsideTheIconFolderDrawNothing()
    {
        QFETCH(QString, name);
        QVERIFY(IconCache::tintedSvg(name, QStringLiteral("#ff0000")).isEmpty());
        IconProvider provider;
        const QImage image = requested(provider, name + QStringLiteral("?#ff0000"), QSize(16, 16));
        // A refused name still gets an image of the size asked for, with every pixel transparent,
        // and not a failed request.
        QCOMPARE(image.size(), QSize(16, 16));
        QCOMPARE(inkOf(image).alpha(), 0);
    }

    void aTranslucentColourKeepsItsAlpha()
    {
        // The colour is written with alpha first: 0x80 is 128, and 128 / 255 rounds to 0.502. The
        // SVG must carry the two apart, "#ff0000" as the colour and the alpha as an opacity.
        const QByteArray svg = IconCache::tintedSvg(QStringLiteral("minus"), QStringLiteral("#80ff0000"));
        QVERIFY(svg.contains("#ff0000"));
        QVERIFY(svg.contains("opacity=\"0.502\""));
        // No untinted placeholder may be left, or part of the icon would ignore the requested
        // colour.
        QVERIFY(!svg.contains("currentColor"));
    }
};

QTEST_MAIN(IconProviderTest)
#include "IconProviderTest.moc"
