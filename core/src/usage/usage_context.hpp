#pragma once
// The short description of the installation sent with a usage batch.
#include <string>

namespace usage {

struct UsageContext {
    std::string install_id;  // random, made when the athlete opts in; not the account identifier
    std::string app_version;
    std::string os;
    std::string cpu;  // "arm64" or "x86_64"
};

}  // namespace usage
