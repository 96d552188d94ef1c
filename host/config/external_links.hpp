#pragma once
// The station's pages the player opens in the listener's browser, all settings of the build:
// the support addresses `open_support_url` accepts, and the links a page may ask to open in a
// new window (those and the records collection).
#include <array>
#include <string_view>

#include "config/build_config.hpp"

namespace vlm::config {

inline constexpr std::array<std::string_view, 3> support_addresses{paypal_url, kofi_url,
                                                                   website_origin};

inline constexpr std::array<std::string_view, 4> new_window_addresses{
    paypal_url, kofi_url, website_origin, records_collection_url};

}  // namespace vlm::config
