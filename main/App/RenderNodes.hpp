#pragma once
// The machine's DRM render nodes (what Mesa opens to draw with a GPU) and whether the GPU behind one draws in
// hardware. A render node alone says little: a virtual machine's display without 3D, the `vgem` test driver
// or a driver nobody knows has one too, and OpenGL there is Mesa's llvmpipe drawing on the CPU. Which GPU
// draws in hardware is read from the kernel driver bound to the device behind the node.
#include <QList>
#include <QString>

struct RenderNode {
    QString name;    // renderD128
    QString driver;  // the kernel driver bound to the device behind the node; empty when sysfs does not say
    bool virgl = false;  // a virtio GPU whose host draws its 3D (virgl)
};

// The render nodes in `root`/dev/dri, by name, with their drivers from `root`/sys/class/drm/<node>/device.
QList<RenderNode> findRenderNodes(const QString& root);

bool drawsInHardware(const RenderNode& node);

// "renderD128, driver i915", for the log.
QString describe(const RenderNode& node);
