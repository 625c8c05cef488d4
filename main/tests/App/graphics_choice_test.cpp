/*
 * Runs chooseGraphics() over a table of machines and checks whether it picks Qt Quick's software
 * renderer, whether it withholds OpenGL from the web engine, and what reason it gives. Each row
 * lists DRM nodes with their drivers and some environment variables. FakeMachine lays the nodes
 * out as files and links under a temporary folder, and readGraphicsEnvironment() is given that
 * folder as root together with the row's variables. The row's outcome is thus stated by the table,
 * not by the graphics hardware or environment of the computer running the tests.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <ostream>
#include <utility>
#include <vector>

#include "App/GraphicsChoice.hpp"

namespace {

// A DRM device as the kernel shows it: a node in /dev/dri and, in sysfs, the device behind it with a link to
// the driver bound to it (and, for a virtio device, the feature bits it negotiated).
struct DrmNode {
    // Used twice: as the folder name under sys/class/drm and as the file name under dev/dri.
    const char* node;    // renderD128, card0
    const char* driver;  // the bound driver; empty: sysfs shows no driver
    // Left empty, no features file is written for the device, so only the virtio rows carry one.
    const char* features = "";
};

// One row of the table: the fields down to `variables` describe the machine, and the last three
// are what is expected of it. Rows fill it by position, so swapping `software` and `withoutOpenGl`
// would still compile; a new field has to fit the order used in the rows.
struct GraphicsCase {
    const char* name;
    std::vector<DrmNode> nodes;
    bool nvidiaControl;  // /dev/nvidiactl
    // Name and value of each variable that is set; one not listed here is unset for the row.
    std::vector<std::pair<const char*, const char*>> variables;
    bool software;       // the application chose Qt Quick's software renderer
    bool withoutOpenGl;  // and withholds OpenGL from the web engine
    const char* reasonNames;  // what the logged reason names
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GraphicsCase. Without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const GraphicsCase& c, std::ostream* out) { *out << c.name; }

// A machine's /dev and /sys under a temporary folder.
class FakeMachine {
public:
    explicit FakeMachine(const GraphicsCase& c) {
        int device = 0;
        for (const DrmNode& n : c.nodes) {
            // Each node gets a device folder of its own, even where two nodes have the same
            // driver: in the IntelGraphics row card0 leads to gpu0 and renderD128 to gpu1.
            const QString devicePath = QStringLiteral("sys/devices/platform/gpu%1").arg(device++);
            make(devicePath);
            if (*n.driver) {
                const QString driverPath = QStringLiteral("sys/bus/platform/drivers/%1").arg(QLatin1String(n.driver));
                // Nodes sharing a driver come here more than once; mkpath() also succeeds when the
                // folder is already there.
                make(driverPath);
                link(QStringLiteral("../../../") + driverPath, devicePath + QStringLiteral("/driver"));
            }
            // Text such as virgl goes in without a line end.
            if (*n.features) write(devicePath + QStringLiteral("/features"), n.features);
            const QString classPath = QStringLiteral("sys/class/drm/%1").arg(QLatin1String(n.node));
            make(classPath);
            // The target is relative to the folder holding the link, sys/class/drm/card0 for
            // example, so four steps up reach the temporary root. An absolute path would have to
            // name the temporary folder.
            link(QStringLiteral("../../../../") + devicePath, classPath + QStringLiteral("/device"));
            // An empty regular file takes the place of the device node: its name can be found, but
            // there is no GPU to open behind it.
            write(QStringLiteral("dev/dri/%1").arg(QLatin1String(n.node)), "");
        }
        if (c.nvidiaControl) write(QStringLiteral("dev/nvidiactl"), "");
    }

    QString root() const { return folder.path(); }

private:
    // ASSERT_TRUE leaves the function with a plain return, which a constructor does not allow in
    // GoogleTest, hence these void helpers. A failure ends only the helper: it is recorded, and
    // the constructor carries on with the next step.
    void make(const QString& path) { ASSERT_TRUE(QDir(folder.path()).mkpath(path)); }
    void link(const QString& target, const QString& path) { ASSERT_TRUE(QFile::link(target, folder.filePath(path))) << path.toStdString(); }
    void write(const QString& path, const char* text) {
        // dev and dev/dri exist only through this call, since the constructor makes no folder for
        // them itself.
        make(QFileInfo(path).path());
        QFile file(folder.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed, and its text flushed, when `file` goes out of scope, so the content
        // is on disk before anyone reads the tree.
        file.write(text);
    }

    // Removes the whole tree when the machine is destroyed, so the FakeMachine has to live until
    // the environment has been read.
    QTemporaryDir folder;
};

class GraphicsChoiceTest : public ::testing::TestWithParam<GraphicsCase> {};

TEST_P(GraphicsChoiceTest, OpenGlOnlyWhereTheGpuDrawsInHardwareUnlessChosenFromOutside) {
    const GraphicsCase& c = GetParam();
    FakeMachine machine(c);
    // A default-constructed QProcessEnvironment is empty, so a QT_QUICK_BACKEND set in the shell
    // that runs the tests does not reach the rows.
    QProcessEnvironment variables;
    for (const auto& [name, value] : c.variables) variables.insert(QLatin1String(name), QLatin1String(value));

    const GraphicsChoice choice = chooseGraphics(readGraphicsEnvironment(variables, machine.root()));

    EXPECT_EQ(choice.software, c.software) << choice.reason.toStdString();
    // Compared with the row's own value rather than derived from `software`, as the two can
    // differ: SoftwareChosenWithGpu expects false and true, NoGpuXcbGlChosen true and false.
    EXPECT_EQ(choice.withoutOpenGl, c.withoutOpenGl) << "OpenGL is withheld exactly when Qt Quick draws in software";
    // Only a part of the reason has to match, so its wording may change as long as it still names
    // the driver, node or variable that decided.
    EXPECT_TRUE(choice.reason.contains(QLatin1String(c.reasonNames))) << choice.reason.toStdString();
}

// Names for the `software` column, so that a row reads as a result; the `withoutOpenGl` column
// next to it keeps plain true and false.
constexpr bool hardware = false;
constexpr bool software = true;
// virtio feature bits as sysfs shows them, bit 0 first: bit 0 is 3D (virgl), bit 1 the display's EDID.
constexpr char virgl[] = "1100000000000000000000000000000000000000000000000000000000000000";
// Differs from virgl in the first character only, so the two virtual machine rows show that bit 0
// alone turns the result.
constexpr char noVirgl[] = "0100000000000000000000000000000000000000000000000000000000000000";

// A drawing driver on any listed node is enough: HardwareBesideASoftwareNode has vgem on
// renderD128 and still expects hardware for the i915 on renderD129. Variables can overrule each
// other too: RhiBackendChosenWithoutGpu sets QSG_RHI_BACKEND beside LIBGL_ALWAYS_SOFTWARE=1 and
// expects the first to decide. The function at the end turns `name` into the test's name, so names
// must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Machines, GraphicsChoiceTest,
    ::testing::Values(
        // GPUs that draw in hardware.
        GraphicsCase{"IntelGraphics", {{"card0", "i915"}, {"renderD128", "i915"}}, false, {}, hardware, false, "i915"},
        GraphicsCase{"IntelXe", {{"card0", "xe"}, {"renderD128", "xe"}}, false, {}, hardware, false, "xe"},
        GraphicsCase{"AmdGraphics", {{"card1", "amdgpu"}, {"renderD128", "amdgpu"}}, false, {}, hardware, false, "amdgpu"},
        GraphicsCase{"OlderRadeon", {{"renderD128", "radeon"}}, false, {}, hardware, false, "radeon"},
        GraphicsCase{"NvidiaOpenDriver", {{"renderD128", "nouveau"}}, false, {}, hardware, false, "nouveau"},
        GraphicsCase{"NvidiaDriverWithDrmNodes", {{"card0", "nvidia"}, {"renderD128", "nvidia"}}, true, {}, hardware, false, "nvidia"},
        GraphicsCase{"NvidiaDriverWithoutDrmNodes", {}, true, {}, hardware, false, "nvidiactl"},
        GraphicsCase{"ArmMaliBesideAKmsOnlyDisplay", {{"card0", "rockchip-drm"}, {"card1", "panfrost"}, {"renderD128", "panfrost"}},
                     false, {}, hardware, false, "panfrost"},
        GraphicsCase{"ArmMaliUtgard", {{"card1", "lima"}, {"renderD128", "lima"}}, false, {}, hardware, false, "lima"},
        GraphicsCase{"RaspberryPi4", {{"card0", "vc4-drm"}, {"card1", "v3d"}, {"renderD128", "v3d"}}, false, {}, hardware, false, "v3d"},
        GraphicsCase{"RaspberryPi3", {{"card0", "vc4-drm"}, {"renderD128", "vc4-drm"}}, false, {}, hardware, false, "vc4-drm"},
        GraphicsCase{"QualcommAdreno", {{"card0", "msm_dpu"}, {"renderD128", "msm_dpu"}}, false, {}, hardware, false, "msm_dpu"},
        GraphicsCase{"Vivante", {{"card1", "etnaviv"}, {"renderD128", "etnaviv"}}, false, {}, hardware, false, "etnaviv"},
        GraphicsCase{"VirtualMachineWith3d", {{"card0", "virtio_gpu", virgl}, {"renderD128", "virtio_gpu", virgl}}, false, {},
                     hardware, false, "virtio_gpu"},
        GraphicsCase{"HardwareBesideASoftwareNode", {{"renderD128", "vgem"}, {"renderD129", "i915"}}, false, {}, hardware, false, "i915"},
        // DRM drivers that draw nothing in hardware, and machines without a node.
        GraphicsCase{"NoDrmNodeAtAll", {}, false, {}, software, true, "No GPU"},
        GraphicsCase{"FirmwareFramebufferOnly", {{"card0", "simpledrm"}}, false, {}, software, true, "No GPU"},
        GraphicsCase{"VirtualKms", {{"card0", "vkms"}}, false, {}, software, true, "No GPU"},
        GraphicsCase{"VirtualGem", {{"renderD128", "vgem"}}, false, {}, software, true, "vgem"},
        GraphicsCase{"VirtualMachineWithout3d", {{"card0", "virtio_gpu", noVirgl}, {"renderD128", "virtio_gpu", noVirgl}}, false, {},
                     software, true, "virtio_gpu"},
        GraphicsCase{"VmwareDisplay", {{"card0", "vmwgfx"}, {"renderD128", "vmwgfx"}}, false, {}, software, true, "vmwgfx"},
        GraphicsCase{"UnknownDriver", {{"card0", "mystery_gpu"}, {"renderD128", "mystery_gpu"}}, false, {}, software, true,
                     "mystery_gpu"},
        GraphicsCase{"NodeWithoutADriver", {{"renderD128", ""}}, false, {}, software, true, "renderD128"},
        // Settings from outside win over the machine.
        GraphicsCase{"MesaToldToRenderInSoftware", {{"renderD128", "i915"}}, false, {{"LIBGL_ALWAYS_SOFTWARE", "1"}}, software, true,
                     "LIBGL_ALWAYS_SOFTWARE"},
        GraphicsCase{"MesaSoftwareSwitchedOff", {{"renderD128", "i915"}}, false, {{"LIBGL_ALWAYS_SOFTWARE", "0"}}, hardware, false, "i915"},
        GraphicsCase{"MesaSoftwareFalse", {{"renderD128", "amdgpu"}}, false, {{"LIBGL_ALWAYS_SOFTWARE", "false"}}, hardware, false,
                     "amdgpu"},
        GraphicsCase{"MesaSoftwareSwitchedOffWithoutGpu", {{"renderD128", "vgem"}}, false, {{"LIBGL_ALWAYS_SOFTWARE", "0"}}, software,
                     true, "vgem"},
        // A backend chosen from outside is Qt's to honour, with or without a GPU.
        GraphicsCase{"QuickBackendChosenWithoutGpu", {{"renderD128", "vgem"}}, false, {{"QT_QUICK_BACKEND", "rhi"}}, false, false,
                     "QT_QUICK_BACKEND"},
        GraphicsCase{"SoftwareChosenWithGpu", {{"renderD128", "i915"}}, false, {{"QT_QUICK_BACKEND", "software"}}, false, true,
                     "QT_QUICK_BACKEND"},
        GraphicsCase{"RhiBackendChosenWithoutGpu", {{"card0", "simpledrm"}}, false,
                     {{"QSG_RHI_BACKEND", "opengl"}, {"LIBGL_ALWAYS_SOFTWARE", "1"}}, false, false, "QSG_RHI_BACKEND"},
        GraphicsCase{"RhiBackendChosenOnAVirtualMachine", {{"renderD128", "virtio_gpu", noVirgl}}, false, {{"QSG_RHI_BACKEND", "opengl"}},
                     false, false, "QSG_RHI_BACKEND"},
        // So is the X11 platform's OpenGL setting.
        GraphicsCase{"NoGpuXcbGlChosen", {}, false, {{"QT_XCB_GL_INTEGRATION", "xcb_glx"}}, software, false, "No GPU"},
        GraphicsCase{"SoftwareDriverXcbGlNone", {{"renderD128", "vgem"}}, false, {{"QT_XCB_GL_INTEGRATION", "none"}}, software, false,
                     "vgem"},
        GraphicsCase{"SoftwareChosenXcbGlChosen", {{"renderD128", "i915"}}, false,
                     {{"QT_QUICK_BACKEND", "software"}, {"QT_XCB_GL_INTEGRATION", "xcb_glx"}}, false, false, "QT_QUICK_BACKEND"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
