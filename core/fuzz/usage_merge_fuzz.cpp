// Stored usage batches come back from disk: merging must never crash, and whatever it accepts must survive
// being written and merged again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "usage/usage_log.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto log = usage::UsageLog::create();
    log->merge_json(text);
    const auto batch = log->pending_json(usage::UsageContext{"id", "1.0", "os", "cpu"});
    if (!batch) return 0;
    auto again = usage::UsageLog::create();
    again->merge_json(*batch);
    if (!(again->state().counts == log->state().counts)) std::abort();
    return 0;
}
