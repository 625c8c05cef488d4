#include <gtest/gtest.h>

#include "App/GraphicsChoice.hpp"

namespace {

struct GraphicsCase {
    const char* name;
    GraphicsEnvironment environment;
    bool software;
    bool withoutOpenGl;
};

class GraphicsChoiceTest : public ::testing::TestWithParam<GraphicsCase> {};

TEST_P(GraphicsChoiceTest, SoftwareRendererOnlyWithoutAGpuAndWhenNobodyChoseABackend) {
    const GraphicsCase& c = GetParam();
    const GraphicsChoice choice = chooseGraphics(c.environment);
    EXPECT_EQ(choice.software, c.software);
    EXPECT_EQ(choice.withoutOpenGl, c.withoutOpenGl) << "OpenGL is withheld exactly when Qt Quick draws in software";
    EXPECT_FALSE(choice.reason.isEmpty());
}

const QString none = QStringLiteral("none");
const QString glx = QStringLiteral("xcb_glx");

INSTANTIATE_TEST_SUITE_P(
    Cases, GraphicsChoiceTest,
    ::testing::Values(GraphicsCase{"Gpu", {{}, {}, {}, {}, true}, false, false},
                      GraphicsCase{"NoGpu", {{}, {}, {}, {}, false}, true, true},
                      GraphicsCase{"MesaToldToRenderInSoftware", {{}, {}, QStringLiteral("1"), {}, true}, true, true},
                      GraphicsCase{"MesaSoftwareSwitchedOff", {{}, {}, QStringLiteral("0"), {}, true}, false, false},
                      GraphicsCase{"MesaSoftwareFalse", {{}, {}, QStringLiteral("false"), {}, true}, false, false},
                      // A backend chosen from outside is Qt's to honour, with or without a GPU.
                      GraphicsCase{"QuickBackendChosen", {QStringLiteral("rhi"), {}, {}, {}, false}, false, false},
                      GraphicsCase{"SoftwareChosen", {QStringLiteral("software"), {}, {}, {}, true}, false, true},
                      GraphicsCase{"RhiBackendChosen", {{}, QStringLiteral("opengl"), QStringLiteral("1"), {}, false}, false, false},
                      // So is the X11 platform's OpenGL setting.
                      GraphicsCase{"NoGpuXcbGlChosen", {{}, {}, {}, glx, false}, true, false},
                      GraphicsCase{"NoGpuXcbGlNone", {{}, {}, {}, none, false}, true, false},
                      GraphicsCase{"SoftwareChosenXcbGlChosen", {QStringLiteral("software"), {}, {}, glx, true}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
