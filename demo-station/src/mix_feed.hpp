#pragma once
// The station account's RSS feed: Saturday mixes, label releases and a few malformed items.
#include <string>

namespace vlm::demo {

// `own_origin` is the origin this station answers on; enclosures, artwork and item pages
// point there.
std::string mix_feed_rss(const std::string& own_origin);

std::string xml_escape(const std::string& text);

}  // namespace vlm::demo
