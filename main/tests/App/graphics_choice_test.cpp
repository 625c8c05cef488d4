#include <gtest/gtest.h>

#include "App/GraphicsChoice.hpp"

namespace {

struct GraphicsCase {
    const char* name;
    GraphicsEnvironment environment;
    bool software;
};

class GraphicsChoiceTest : public ::testing::TestWithParam<GraphicsCase> {};

TEST_P(GraphicsChoiceTest, SoftwareRendererOnlyWithoutAGpuAndWhenNobodyChoseABackend) {
    const GraphicsCase& c = GetParam();
    const GraphicsChoice choice = chooseGraphics(c.environment);
    EXPECT_EQ(choice.software, c.software);
    EXPECT_FALSE(choice.reason.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GraphicsChoiceTest,
    ::testing::Values(GraphicsCase{"Gpu", {{}, {}, {}, true}, false},
                      GraphicsCase{"NoGpu", {{}, {}, {}, false}, true},
                      GraphicsCase{"MesaToldToRenderInSoftware", {{}, {}, QStringLiteral("1"), true}, true},
                      GraphicsCase{"MesaSoftwareSwitchedOff", {{}, {}, QStringLiteral("0"), true}, false},
                      GraphicsCase{"MesaSoftwareFalse", {{}, {}, QStringLiteral("false"), true}, false},
                      // A backend chosen from outside is Qt's to honour, with or without a GPU.
                      GraphicsCase{"QuickBackendChosen", {QStringLiteral("rhi"), {}, {}, false}, false},
                      GraphicsCase{"SoftwareChosen", {QStringLiteral("software"), {}, {}, true}, false},
                      GraphicsCase{"RhiBackendChosen", {{}, QStringLiteral("opengl"), QStringLiteral("1"), false}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
