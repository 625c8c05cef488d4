#include "App/GraphicsChoice.hpp"

#include <QDir>
#include <QFileInfo>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace {

GraphicsChoice software(const GraphicsEnvironment& environment, const QString& reason) {
    // An OpenGL setting of the X11 platform asked for from outside is left to Qt.
    return {true, environment.xcbGlIntegration.isEmpty(), reason};
}

}  // namespace

GraphicsChoice chooseGraphics(const GraphicsEnvironment& environment) {
    if (!environment.quickBackend.isEmpty()) {
        const QString reason = QStringLiteral("Drawing with the Qt Quick backend QT_QUICK_BACKEND=%1").arg(environment.quickBackend);
        GraphicsChoice choice{false, false, reason};
        choice.withoutOpenGl = environment.quickBackend == QStringLiteral("software") && environment.xcbGlIntegration.isEmpty();
        return choice;
    }
    if (!environment.rhiBackend.isEmpty()) {
        return {false, false, QStringLiteral("Drawing with QSG_RHI_BACKEND=%1").arg(environment.rhiBackend)};
    }
    const QString forced = environment.softwareOpenGl.trimmed().toLower();
    if (!forced.isEmpty() && forced != QStringLiteral("0") && forced != QStringLiteral("false")) {
        return software(environment, QStringLiteral("OpenGL is rendered in software (LIBGL_ALWAYS_SOFTWARE): drawing with "
                                                    "Qt Quick's software renderer, which repaints only what changed"));
    }
    if (!environment.gpuPresent) {
        return software(environment, QStringLiteral("No GPU found: drawing with Qt Quick's software renderer, which "
                                                    "repaints only what changed"));
    }
    return {false, false, QStringLiteral("Drawing with the GPU")};
}

GraphicsEnvironment readGraphicsEnvironment(const QProcessEnvironment& variables, const QString& root) {
    GraphicsEnvironment environment;
    environment.quickBackend = variables.value(QStringLiteral("QT_QUICK_BACKEND"));
    environment.rhiBackend = variables.value(QStringLiteral("QSG_RHI_BACKEND"));
    environment.softwareOpenGl = variables.value(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"));
    environment.xcbGlIntegration = variables.value(QStringLiteral("QT_XCB_GL_INTEGRATION"));
    const QStringList nodes = QDir(QDir(root).filePath(QStringLiteral("dev/dri")))
                                  .entryList({QStringLiteral("renderD*"), QStringLiteral("card*")}, QDir::System | QDir::Files);
    environment.gpuPresent = !nodes.isEmpty() || QFileInfo::exists(QDir(root).filePath(QStringLiteral("dev/nvidiactl")));
    return environment;
}

GraphicsEnvironment currentGraphicsEnvironment() {
    return readGraphicsEnvironment(QProcessEnvironment::systemEnvironment(), QStringLiteral("/"));
}

void applyGraphics(const GraphicsChoice& choice) {
    if (choice.software) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}
