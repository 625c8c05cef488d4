#pragma once
// The kind of workout being recorded; shared by the recording, the equipment log and the usage log.

namespace recording {

enum class WorkoutMode { Running, Biking, MockSwim };

}  // namespace recording
