// Reads arbitrary bytes as the release feed and as a build number: each must accept or refuse without a
// crash, and a refusal must say what is wrong.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "updates/release_feed.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto release = updates::read_release(text);
    if (!release.ok() && release.error().description.empty()) std::abort();
    (void)updates::build_number(text);
    return 0;
}
