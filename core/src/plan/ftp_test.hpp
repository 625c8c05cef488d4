#pragma once
// The FTP test a plan measures; shared by plans and the workout recording's FTP estimate.

namespace plan {

enum class FtpTest { Ramp, TwentyMinute };

}  // namespace plan
