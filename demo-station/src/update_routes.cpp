// The player's update feed and archives, served from the folder given with --updates (made
// and signed by update/make-demo-update.sh). Without it the feed answers 204: no update.
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "station_routes.hpp"

namespace vlm::demo {

namespace {

// Gives nullopt for a missing path or a directory, while an empty file gives an empty string,
// which callers treat as found. The error_code overload makes a failed lookup return false instead
// of throwing.
std::optional<std::string> read_whole(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

void install_update_routes(httplib::Server& server, StationState& state) {
  // Registered before the archive pattern, which would also match update.json; the server takes
  // the first route that fits. The file is read on each request, so a changed feed shows without a
  // restart.
  server.Get("/vlm-player/update.json", [&state](const httplib::Request&, httplib::Response& res) {
    const auto feed =
        state.options.updates_dir.empty()
            ? std::nullopt
            : read_whole(std::filesystem::path(state.options.updates_dir) / "update.json");
    if (!feed) {
      res.status = 204;
      return;
    }
    res.set_content(*feed, "application/json");
  });
  // The name starts with a letter or digit and holds no slash, so it refers to an entry directly
  // inside the updates folder.
  server.Get(R"(/vlm-player/([A-Za-z0-9][A-Za-z0-9._-]*))", [&state](const httplib::Request& req,
                                                                     httplib::Response& res) {
    const auto archive =
        state.options.updates_dir.empty()
            ? std::nullopt
            : read_whole(std::filesystem::path(state.options.updates_dir) / req.matches[1].str());
    if (!archive) {
      res.status = 404;
      return;
    }
    res.set_content(*archive, "application/gzip");
  });
}

}  // namespace vlm::demo
