/*
 * Decides how Qt Quick draws and gives the reason in words. The environment is first gathered into
 * a plain GraphicsEnvironment, chooseGraphics then decides from that value alone, and
 * applyGraphics passes the result to Qt. The rules run from the most explicit to the least: a
 * backend named in the environment, forced software OpenGL, a hardware render node, NVIDIA's
 * control device, and software rendering when none of these matched.
 */
#include "App/GraphicsChoice.hpp"

#include <QDir>
#include <QFileInfo>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <algorithm>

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
        // `software` stays false since Qt reads this variable itself; only the OpenGL part is
        // decided here. A value other than exactly "software" keeps OpenGL available.
        choice.withoutOpenGl = environment.quickBackend == QStringLiteral("software") && environment.xcbGlIntegration.isEmpty();
        return choice;
    }
    if (!environment.rhiBackend.isEmpty()) {
        return {false, false, QStringLiteral("Drawing with QSG_RHI_BACKEND=%1").arg(environment.rhiBackend)};
    }
    const QString forced = environment.softwareOpenGl.trimmed().toLower();
    // Empty, "0" and "false" count as not forced, whatever the case and surrounding blanks: "
    // False " becomes "false" and falls through, while "1" or "yes" selects software.
    if (!forced.isEmpty() && forced != QStringLiteral("0") && forced != QStringLiteral("false")) {
        return software(environment, QStringLiteral("OpenGL is rendered in software (LIBGL_ALWAYS_SOFTWARE): drawing with "
                                                    "Qt Quick's software renderer, which repaints only what changed"));
    }
    const auto& nodes = environment.renderNodes;
    // One hardware node is enough, and the first in the list is the one named in the reason, even
    // if others follow.
    if (const auto gpu = std::find_if(nodes.begin(), nodes.end(), drawsInHardware); gpu != nodes.end()) {
        return {false, false, QStringLiteral("Drawing with the GPU (render node %1)").arg(describe(*gpu))};
    }
    // Asked only after the render nodes, so it matters when none of them counts as hardware or
    // there are none.
    if (environment.nvidiaControl) {
        return {false, false, QStringLiteral("Drawing with the GPU (NVIDIA's driver, /dev/nvidiactl)")};
    }
    const QString renderer = QStringLiteral("drawing with Qt Quick's software renderer, which repaints only what changed");
    if (nodes.isEmpty()) return software(environment, QStringLiteral("No GPU found (no render node): ") + renderer);
    QStringList found;
    for (const RenderNode& node : nodes) found << describe(node);
    // Two nodes described as A and B give "No GPU that draws in hardware (render nodes A; B):
    // drawing with …".
    const QString which = (nodes.size() == 1 ? QStringLiteral("render node ") : QStringLiteral("render nodes ")) +
                          found.join(QStringLiteral("; "));
    return software(environment, QStringLiteral("No GPU that draws in hardware (%1): ").arg(which) + renderer);
}

GraphicsEnvironment readGraphicsEnvironment(const QProcessEnvironment& variables, const QString& root) {
    GraphicsEnvironment environment;
    // value() returns an empty string for an unset variable, so chooseGraphics treats unset and
    // empty alike.
    environment.quickBackend = variables.value(QStringLiteral("QT_QUICK_BACKEND"));
    environment.rhiBackend = variables.value(QStringLiteral("QSG_RHI_BACKEND"));
    environment.softwareOpenGl = variables.value(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"));
    environment.xcbGlIntegration = variables.value(QStringLiteral("QT_XCB_GL_INTEGRATION"));
    environment.renderNodes = findRenderNodes(root);
    // The path is relative on purpose: QDir::filePath returns an absolute path unchanged, which
    // would ignore `root`.
    environment.nvidiaControl = QFileInfo::exists(QDir(root).filePath(QStringLiteral("dev/nvidiactl")));
    return environment;
}

GraphicsEnvironment currentGraphicsEnvironment() {
    return readGraphicsEnvironment(QProcessEnvironment::systemEnvironment(), QStringLiteral("/"));
}

void applyGraphics(const GraphicsChoice& choice) {
    // Otherwise Qt's setting is not touched, so its default or the variables from outside stay in
    // force.
    if (choice.software) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}
