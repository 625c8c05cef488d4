/*
 * Builds the readable text of a packet length error, used in the rejection warning.
 */
#include "decode/decode_error.hpp"

#include <fmt/format.h>

namespace decode {

std::string DecodeError::message() const {
    return fmt::format("{} needs {} bytes but the packet has {}", field, needed, len);
}

}  // namespace decode
