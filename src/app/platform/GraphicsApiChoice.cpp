/*
 * Reads the graphics environment into a plain struct and picks the API from it. Keeping the
 * reading apart from the choice lets the choice be made for a machine described by hand.
 */
#include "app/platform/GraphicsApiChoice.h"

#include <QDir>

namespace GraphicsApiChoice {

namespace {

bool isSet(const QByteArray &flag)
{
    // Case and surrounding blanks do not count: " False " is unset, while "1" is set.
    const QByteArray value = flag.trimmed().toLower();
    return !value.isEmpty() && value != "0" && value != "false" && value != "no";
}

bool hasRenderDevice()
{
#ifdef Q_OS_LINUX
    // Direct rendering devices; without one, Mesa draws OpenGL on the processor.
    return !QDir(QStringLiteral("/dev/dri"))
                .entryList({QStringLiteral("renderD*"), QStringLiteral("card*")}, QDir::System)
                .isEmpty();
#else
    // Elsewhere the device test never leads to software drawing.
    return true;
#endif
}

} // namespace

Machine thisMachine()
{
    return {qgetenv("QT_QUICK_BACKEND"), qgetenv("QSG_RHI_BACKEND"), qgetenv("LIBGL_ALWAYS_SOFTWARE"),
            qgetenv("GALLIUM_DRIVER"), hasRenderDevice()};
}

QSGRendererInterface::GraphicsApi choose(const Machine &machine)
{
    // Qt's own variables come first, so the Mesa checks below apply only when both are empty.
    if (!machine.quickBackend.isEmpty())
        return machine.quickBackend == "software" ? QSGRendererInterface::Software : QSGRendererInterface::OpenGL;
    if (!machine.rhiBackend.isEmpty())
        return QSGRendererInterface::OpenGL;
    // With a render device present, "LLVMpipe" still selects the software renderer.
    const QByteArray gallium = machine.galliumDriver.trimmed().toLower();
    const bool softwareGl = !machine.hasRenderDevice || isSet(machine.alwaysSoftwareGl) || gallium == "llvmpipe"
        || gallium == "softpipe";
    return softwareGl ? QSGRendererInterface::Software : QSGRendererInterface::OpenGL;
}

} // namespace GraphicsApiChoice
