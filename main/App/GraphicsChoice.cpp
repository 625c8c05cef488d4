#include "App/GraphicsChoice.hpp"

#include <QDir>
#include <QFileInfo>
#include <QQuickWindow>
#include <QSGRendererInterface>

GraphicsChoice chooseGraphics(const GraphicsEnvironment& environment) {
    if (!environment.quickBackend.isEmpty()) {
        return {false, QStringLiteral("Drawing with the Qt Quick backend QT_QUICK_BACKEND=%1").arg(environment.quickBackend)};
    }
    if (!environment.rhiBackend.isEmpty()) {
        return {false, QStringLiteral("Drawing with QSG_RHI_BACKEND=%1").arg(environment.rhiBackend)};
    }
    const QString forced = environment.softwareOpenGl.trimmed().toLower();
    if (!forced.isEmpty() && forced != QStringLiteral("0") && forced != QStringLiteral("false")) {
        return {true, QStringLiteral("OpenGL is rendered in software (LIBGL_ALWAYS_SOFTWARE): drawing with Qt Quick's "
                                     "software renderer, which repaints only what changed")};
    }
    if (!environment.gpuPresent) {
        return {true, QStringLiteral("No GPU found: drawing with Qt Quick's software renderer, which repaints only "
                                     "what changed")};
    }
    return {false, QStringLiteral("Drawing with the GPU")};
}

GraphicsEnvironment currentGraphicsEnvironment() {
    GraphicsEnvironment environment;
    environment.quickBackend = qEnvironmentVariable("QT_QUICK_BACKEND");
    environment.rhiBackend = qEnvironmentVariable("QSG_RHI_BACKEND");
    environment.softwareOpenGl = qEnvironmentVariable("LIBGL_ALWAYS_SOFTWARE");
    const QStringList nodes =
        QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*"), QStringLiteral("card*")}, QDir::System);
    environment.gpuPresent = !nodes.isEmpty() || QFileInfo::exists(QStringLiteral("/dev/nvidiactl"));
    return environment;
}

void applyGraphics(const GraphicsChoice& choice) {
    if (choice.software) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}
