#include "shell/facilities/process_facility.hpp"

#include "core/detached_process.hpp"

namespace vlm::shell {

bool ProcessFacility::handle(App& app, std::string_view operation, const nlohmann::json& args,
                             CommandReply& reply) {
  if (operation == "restart") {
    const Status replaced = replace_process("/proc/self/exe", {"radio-velmora-player"});
    reply(make_error("Could not relaunch: " + replaced.error()));
    return true;
  }
  if (operation == "exit") {
    const auto code = args.find("code");
    app.exit(code != args.end() && code->is_number_integer() ? code->get<int>() : 0);
  }
  return false;
}

}  // namespace vlm::shell
