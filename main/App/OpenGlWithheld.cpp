/*
 * Sets an environment variable and a message handler in the constructor and undoes both in the
 * destructor. The handler is a plain function without access to the object, so the previous
 * handler is also kept in forwardTo, which allows one active instance at a time.
 */
#include "App/OpenGlWithheld.hpp"

#include <QByteArray>
#include <QString>
#include <cstdio>

namespace {

constexpr char variable[] = "QT_XCB_GL_INTEGRATION";

QtMessageHandler forwardTo = nullptr;

void dropRefusedContextWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QXcbIntegration: Cannot create platform OpenGL context"))) {
        return;
    }
    if (forwardTo) forwardTo(type, context, message);
    else std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

// A variable already set, even to nothing, makes this inactive, so unsetting it in the destructor
// restores the earlier state.
OpenGlWithheld::OpenGlWithheld(const GraphicsChoice& choice) : active_(choice.withoutOpenGl && !qEnvironmentVariableIsSet(variable)) {
    if (!active_) return;
    qputenv(variable, QByteArrayLiteral("none"));
    previous_ = qInstallMessageHandler(dropRefusedContextWarning);
    forwardTo = previous_;
}

OpenGlWithheld::~OpenGlWithheld() {
    if (!active_) return;
    qInstallMessageHandler(previous_);
    forwardTo = nullptr;
    qunsetenv(variable);
}
