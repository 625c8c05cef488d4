#include "App/RenderNodes.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString virtioGpu = QStringLiteral("virtio_gpu");

// Kernel drivers whose render node leads to a GPU that draws in hardware, by the name of the driver bound to
// the device behind the node (which is not always the DRM driver's own name). Anything else gets Qt Quick's
// software renderer, which for this application's mostly still windows costs little: a GPU missing here costs
// little, while OpenGL on a driver that draws nothing is llvmpipe redrawing every frame whole on the CPU, many
// times that (bench/ride-cpu --backend software|opengl measures both).
const QStringList hardwareDrivers = {
    QStringLiteral("i915"),     // Intel graphics up to Xe-LP (Mesa iris, crocus, i915)
    QStringLiteral("xe"),       // Intel Xe graphics, the newer kernel driver (Mesa iris)
    QStringLiteral("amdgpu"),   // AMD GCN and later (Mesa radeonsi)
    QStringLiteral("radeon"),   // AMD/ATI before amdgpu (Mesa r300, r600, radeonsi)
    QStringLiteral("nouveau"),  // NVIDIA, the open driver (Mesa nouveau)
    QStringLiteral("nvidia"),   // NVIDIA's own driver, when nvidia-drm gives it nodes (its own OpenGL)
    // Qualcomm Adreno (Mesa freedreno): the DRM device sits on the display controller (msm on older kernels,
    // msm_dpu, msm_mdp, mdp4 on newer ones), or on the GPU itself when it has no display (adreno).
    QStringLiteral("msm"), QStringLiteral("msm_dpu"), QStringLiteral("msm_mdp"), QStringLiteral("mdp4"),
    QStringLiteral("adreno"),
    QStringLiteral("panfrost"),  // Arm Mali Midgard and Bifrost (Mesa panfrost)
    QStringLiteral("lima"),      // Arm Mali Utgard (Mesa lima)
    QStringLiteral("v3d"),       // Broadcom VideoCore VI and VII: Raspberry Pi 4 and 5 (Mesa v3d)
    // Broadcom VideoCore IV, Raspberry Pi 1 to 3 (Mesa vc4). On later boards the same driver only drives the
    // display, and then it has no render node.
    QStringLiteral("vc4-drm"),
    QStringLiteral("etnaviv"),  // Vivante, NXP i.MX and others (Mesa etnaviv)
};

// The name of what a sysfs link points to: a bound driver's link ends in the driver's name.
QString linkedName(const QString& path) {
    const QString target = QFileInfo(path).symLinkTarget();
    return target.isEmpty() ? QString() : QFileInfo(target).fileName();
}

// A virtio device's negotiated features, as sysfs shows them: one '0' or '1' per bit, bit 0 first.
bool virtioFeature(const QString& device, int bit) {
    QFile file(device + QStringLiteral("/features"));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bits = file.readLine();
    return bit < bits.size() && bits.at(bit) == '1';
}

constexpr int virtioGpuVirgl = 0;  // VIRTIO_GPU_F_VIRGL: the host draws 3D for the guest

}  // namespace

QList<RenderNode> findRenderNodes(const QString& root) {
    const QDir top(root);
    const QStringList names = QDir(top.filePath(QStringLiteral("dev/dri")))
                                  .entryList({QStringLiteral("renderD*")}, QDir::System | QDir::Files, QDir::Name);
    QList<RenderNode> nodes;
    for (const QString& name : names) {
        const QString device = top.filePath(QStringLiteral("sys/class/drm/%1/device").arg(name));
        RenderNode node{name, linkedName(device + QStringLiteral("/driver"))};
        if (node.driver == virtioGpu) node.virgl = virtioFeature(device, virtioGpuVirgl);
        nodes << node;
    }
    return nodes;
}

bool drawsInHardware(const RenderNode& node) {
    // A virtual machine's virtio GPU draws in 3D only when its host offers virgl; without it, it is a display.
    if (node.driver == virtioGpu) return node.virgl;
    return hardwareDrivers.contains(node.driver);
}

QString describe(const RenderNode& node) {
    if (node.driver.isEmpty()) return QStringLiteral("%1, driver unknown").arg(node.name);
    if (node.driver == virtioGpu && !node.virgl) return QStringLiteral("%1, driver %2 without 3D").arg(node.name, node.driver);
    return QStringLiteral("%1, driver %2").arg(node.name, node.driver);
}
