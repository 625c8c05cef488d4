#pragma once
// UTF-8 in and out. Bytes from the outside (device names, Device Information values) are decoded lossily:
// every ill-formed sequence becomes one U+FFFD, cut by the Unicode rule of maximal subparts, so the result is
// always well-formed and well-formed input passes unchanged.
#include <string>
#include <string_view>

namespace text {

inline constexpr char32_t REPLACEMENT_CHARACTER = U'\uFFFD';

// The Unicode scalar values of `bytes`, ill-formed sequences replaced.
std::u32string decode_utf8_scalars(std::string_view bytes);

// `bytes` as well-formed UTF-8, ill-formed sequences replaced.
std::string decode_utf8_lossy(std::string_view bytes);

// UTF-8 of `scalars`; surrogates and values above U+10FFFF become U+FFFD.
std::string encode_utf8(std::u32string_view scalars);

}  // namespace text
