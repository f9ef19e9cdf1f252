#pragma once

#include <QByteArray>
#include <QSGRendererInterface>

// Which graphics API the screens are drawn with. OpenGL (which the media engine draws through)
// unless OpenGL would itself run on the processor, as Mesa's software rasteriser does on a machine
// without a graphics device: then Qt Quick's own software renderer, which draws these screens
// several times faster, and the video is drawn into pictures. A choice the user made through Qt's
// variables is kept.
namespace GraphicsApiChoice {

struct Machine {
    QByteArray quickBackend;     // QT_QUICK_BACKEND
    QByteArray rhiBackend;       // QSG_RHI_BACKEND
    QByteArray alwaysSoftwareGl; // LIBGL_ALWAYS_SOFTWARE
    QByteArray galliumDriver;    // GALLIUM_DRIVER
    bool hasRenderDevice = true; // a graphics device OpenGL can draw on
};

Machine thisMachine();
QSGRendererInterface::GraphicsApi choose(const Machine &machine);

} // namespace GraphicsApiChoice
