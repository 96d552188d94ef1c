#pragma once
// The certificate authorities compiled into the executable (generated at build time).
#include <string_view>

namespace vlm::net {

// Mozilla's public roots as Debian ships them, PEM text.
std::string_view public_roots_pem();

// The deployment profile's extra root (demo and test deployments), PEM text; empty if none.
std::string_view extra_root_pem();

}  // namespace vlm::net
