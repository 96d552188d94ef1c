#include "shell/facilities/process_facility.hpp"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "core/detached_process.hpp"

namespace vlm::shell {

namespace {

// The program's path as it was at start. After an update swapped the installed folder,
// /proc/self/exe still names the old, removed executable; this path names the new one.
std::string resolve_own_path() {
  std::error_code error;
  const auto path = std::filesystem::canonical("/proc/self/exe", error);
  return error ? std::string("/proc/self/exe") : path.string();
}

}  // namespace

ProcessFacility::ProcessFacility() : executable_(resolve_own_path()) {}

bool ProcessFacility::handle(App& app, std::string_view operation, const nlohmann::json& args,
                             CommandReply& reply) {
  if (operation == "restart") {
    const Status replaced = replace_process(executable_, {"radio-velmora-player"});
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
