#pragma once
// Standard base64 (RFC 4648 alphabet with "+" and "/"), as binary data travels inside JSON texts.
#include <optional>
#include <string>
#include <string_view>

namespace text {

// `bytes` as standard base64 text with "=" padding and no line breaks.
std::string encode_base64(std::string_view bytes);

// The bytes of standard base64 text with its "=" padding: a length that is a multiple of four, padding only at
// the end, no line breaks, spaces or other characters. None for anything else. Empty text gives empty bytes.
std::optional<std::string> decode_base64_padded(std::string_view text);

}  // namespace text
