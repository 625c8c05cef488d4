#pragma once
// Which Qt Quick backend draws the windows. With a GPU that draws in hardware, OpenGL (Qt's default). Without
// one, OpenGL is Mesa's llvmpipe, which rasterises the whole window on the CPU for every frame; Qt Quick's
// software adaptation repaints only the parts of the window that changed, which for this application's mostly
// still scenes costs a small fraction of that (bench/ride-cpu measures it). A backend asked for from outside
// (QT_QUICK_BACKEND, QSG_RHI_BACKEND) is left to Qt; LIBGL_ALWAYS_SOFTWARE says OpenGL draws in software.
#include <QList>
#include <QProcessEnvironment>
#include <QString>

#include "App/RenderNodes.hpp"

struct GraphicsChoice {
    bool software = false;
    // Qt Quick draws in software, so nothing needs OpenGL: not even the context the web engine has the
    // application object make for it, which alone loads Mesa's llvmpipe and LLVM (see OpenGlWithheld).
    bool withoutOpenGl = false;
    QString reason;  // logged at start-up
};

struct GraphicsEnvironment {
    QString quickBackend;     // QT_QUICK_BACKEND
    QString rhiBackend;       // QSG_RHI_BACKEND
    QString softwareOpenGl;   // LIBGL_ALWAYS_SOFTWARE
    QString xcbGlIntegration; // QT_XCB_GL_INTEGRATION
    QList<RenderNode> renderNodes;
    bool nvidiaControl = false;  // /dev/nvidiactl: NVIDIA's own driver, which brings its own OpenGL
};

GraphicsChoice chooseGraphics(const GraphicsEnvironment& environment);

// The settings in `variables` and the GPU device nodes under `root` (the render nodes in dev/dri with their
// drivers in sys/class/drm, and dev/nvidiactl).
GraphicsEnvironment readGraphicsEnvironment(const QProcessEnvironment& variables, const QString& root);

// This process's environment and device nodes.
GraphicsEnvironment currentGraphicsEnvironment();

// Makes the choice Qt Quick's before the first window is made.
void applyGraphics(const GraphicsChoice& choice);
