#pragma once
#include <QtGlobal>

// What the landscape scene tells usage sharing: whether sharing is on, and one minute of the scene's frames.
class LandscapeUsage {
public:
    virtual ~LandscapeUsage() = default;
    virtual bool usageSharing() const = 0;
    virtual void landscapeMinute(quint32 frames, quint32 over20ms, quint32 over33ms) = 0;
};
