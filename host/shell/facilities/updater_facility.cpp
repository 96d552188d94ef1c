#include "shell/facilities/updater_facility.hpp"

namespace vlm::shell {

bool UpdaterFacility::handle(App&, std::string_view operation, const nlohmann::json&,
                             CommandReply& reply) {
  if (operation == "check") {
    if (!settings_.endpoint.starts_with("https://")) {
      reply(make_error("The configured updater endpoint must use a secure protocol like `https`."));
      return true;
    }
    reply(nlohmann::ordered_json(nullptr));
    return true;
  }
  if (operation == "download_and_install" || operation == "download" || operation == "install") {
    reply(make_error("No update is available to install."));
    return true;
  }
  return false;
}

}  // namespace vlm::shell
