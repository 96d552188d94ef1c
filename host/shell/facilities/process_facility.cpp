#include "shell/facilities/process_facility.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vlm::shell {

bool ProcessFacility::handle(App& app, std::string_view operation, const nlohmann::json& args,
                             CommandReply& reply) {
  if (operation == "restart") {
    char* argv[] = {const_cast<char*>("radio-velmora-player"), nullptr};
    execv("/proc/self/exe", argv);
    reply(make_error(std::string("Could not relaunch: ") + std::strerror(errno)));
    return true;
  }
  if (operation == "exit") {
    const auto code = args.find("code");
    app.exit(code != args.end() && code->is_number_integer() ? code->get<int>() : 0);
  }
  return false;
}

}  // namespace vlm::shell
