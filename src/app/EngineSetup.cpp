/*
 * Prepares what the interface needs before it is shown: the engine's import path, its icon and
 * network sources, and the default font. The network factory is set only when a container exists,
 * and the engine does not own it, so the container has to outlive the engine.
 */
#include "app/EngineSetup.h"

#include "app/AppContainer.h"
#include "ui/images/CoverCache.h"
#include "ui/widgets/IconProvider.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcFonts, "ciravo.fonts")

void configureQmlEngine(QQmlEngine &engine)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The engine takes ownership of the provider.
    engine.addImageProvider(QStringLiteral("icon"), new IconProvider);
    // Covers (and any other image address) come through the container's disk cache.
    if (AppContainer *container = AppContainer::current())
        engine.setNetworkAccessManagerFactory(container->coverCache());
}

void loadApplicationFont()
{
    QStringList dirs{QCoreApplication::applicationDirPath() + QStringLiteral("/fonts")};
    const QString extra = qEnvironmentVariable("CIRAVO_FONTS_DIR");
    if (!extra.isEmpty())
        dirs.prepend(extra);
    QString family;
    for (const QString &dir : dirs) {
        const QStringList files = QDir(dir).entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files);
        for (const QString &file : files) {
            const int id = QFontDatabase::addApplicationFont(dir + QLatin1Char('/') + file);
            // A file that cannot be loaded gives -1 and is passed over. The first usable file
            // names the family, but the rest of the folder is still registered, so further weights
            // become available.
            if (id >= 0 && family.isEmpty())
                family = QFontDatabase::applicationFontFamilies(id).value(0);
        }
        // The first folder that yields a family wins, so fonts in CIRAVO_FONTS_DIR come before
        // those beside the program.
        if (!family.isEmpty())
            break;
    }
    QFont font = QGuiApplication::font();
    if (family.isEmpty()) {
        qCDebug(lcFonts) << "[Fonts] Josefin Sans not found; using the system sans-serif font";
        font.setFamilies({QStringLiteral("Josefin Sans"), QStringLiteral("DejaVu Sans"), QStringLiteral("sans-serif")});
    } else {
        font.setFamily(family);
    }
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
}
