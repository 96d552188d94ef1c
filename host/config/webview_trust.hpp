#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vlm::config {

// The demo deployment's server certificate, which the web view trusts for the profile's
// hosts; empty in production, where only public roots count.
std::string_view webview_trusted_leaf_pem();
std::vector<std::string> webview_trusted_hosts();

}  // namespace vlm::config
