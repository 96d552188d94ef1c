#pragma once
// Parses JSON that arrives from the network.
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/result.hpp"

namespace vlm::net {

// Deeper documents are refused while parsing: the tree's copy and write routines recurse,
// so hostile nesting would otherwise exhaust the stack later.
inline constexpr int max_json_depth = 128;

// Any JSON value; the error is the parser's description without its internal prefix.
Result<nlohmann::json> parse_json_document(std::string_view text);

}  // namespace vlm::net
