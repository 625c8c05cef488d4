#pragma once
// Frame times for benchmarks: with PEDALWICK_FRAME_LOG naming a file, every frame that a window of the
// application shows appends one line to it, the monotonic clock's seconds at that moment (the clock of
// CLOCK_MONOTONIC, which the benchmark reads too). Without the variable nothing is watched or written.
#include <QString>

class QQmlApplicationEngine;

namespace FrameLog {

// Watches the engine's windows (the root window and the windows inside it) when the variable is set.
void watchFromEnvironment(const QQmlApplicationEngine& engine);

}  // namespace FrameLog
