#pragma once
// Linking the web engine has the application object make a shared OpenGL context for it. When Qt Quick draws
// in software neither it nor the web engine (which then composites in software too) draws with OpenGL, yet
// without a GPU that one context loads Mesa's llvmpipe and LLVM: about 55 MiB resident for the whole run.
// While an OpenGlWithheld lives, the X11 platform offers no OpenGL (QT_XCB_GL_INTEGRATION=none), so the
// context is never made; the platform decides once, when the application object asks for that context, so
// this is kept exactly around the application object's construction. The one warning the refused context
// brings is dropped then, and the environment is put back, so that programs started later (a browser) do not
// inherit the setting. Without `choice.withoutOpenGl` it does nothing.
#include <QtGlobal>

#include "App/GraphicsChoice.hpp"

class OpenGlWithheld {
public:
    explicit OpenGlWithheld(const GraphicsChoice& choice);
    ~OpenGlWithheld();
    OpenGlWithheld(const OpenGlWithheld&) = delete;
    OpenGlWithheld& operator=(const OpenGlWithheld&) = delete;

private:
    bool active_ = false;
    QtMessageHandler previous_ = nullptr;
};
