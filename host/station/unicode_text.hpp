#pragma once
// UTF-8 text helpers for what arrives from the page and from the network.
#include <string>
#include <string_view>

namespace vlm::station {

// Removes Unicode white space (the White_Space property: tabs, line breaks, U+0085, no-break
// spaces, the U+2000 block, ideographic space...) from both ends. Bytes that are not valid
// UTF-8 count as text, never as white space.
std::string_view trim_unicode_whitespace(std::string_view text);

// Decodes UTF-8 leniently: each maximal ill-formed subpart (the longest prefix of a valid
// sequence, or one stray byte) becomes one U+FFFD, as standard decoders do.
std::string replace_invalid_utf8(std::string_view bytes);

}  // namespace vlm::station
