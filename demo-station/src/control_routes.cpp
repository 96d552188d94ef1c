/*
 * Lets a client change the demo station while it runs: each handler writes to the shared
 * StationState and answers at once with a short text, or with JSON for the likes. Replaced answers
 * go through set_route, which checks the parameters before it stores an override under its path.
 * Faults switched on by the /hls routes stay until /reset, which also restores the clock and
 * releases hung requests. Numbers are parsed strictly, and a bad one gets status 400 and leaves
 * the state as it was.
 */
#include "control_routes.hpp"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

namespace vlm::demo {
namespace {

// Accepts a text only if all of it is a number that fits the type. Empty text, "12x", a leading
// space or plus sign, and overflow give nullopt, as does "-1" for an unsigned type.
template <class Number>
std::optional<Number> read_number(const std::string& text) {
  Number value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

void refuse(httplib::Response& res, const std::string& why) {
  res.status = 400;
  res.set_content(why + "\n", "text/plain");
}

// An override is stored only once its parameters have passed, so a refused request leaves an
// earlier override for the same path in force.
void set_route(StationState& state, const httplib::Request& req, httplib::Response& res) {
  const std::string path = req.get_param_value("path");
  if (path.empty() || path[0] != '/') return refuse(res, "path must be given and start with /");

  RouteOverride answer;
  // A hanging route sends no answer, so status, content type and body are not looked at.
  if (req.has_param("hang")) {
    answer.kind = RouteOverride::Kind::hang;
    state.overrides.set(path, answer);
    res.set_content("ok\n", "text/plain");
    return;
  }
  // A missing parameter reads as empty text, which fails to parse, so leaving out the status is
  // refused too.
  auto status = read_number<int>(req.get_param_value("status"));
  if (!status || *status < 100 || *status > 999) return refuse(res, "status must be 100 to 999");
  answer.status = *status;
  if (req.has_param("content_type")) answer.content_type = req.get_param_value("content_type");
  // With huge_bytes only the length is stored and the request's own body is ignored; otherwise
  // that body becomes the answer.
  if (req.has_param("huge_bytes")) {
    auto size = read_number<std::uint64_t>(req.get_param_value("huge_bytes"));
    if (!size) return refuse(res, "huge_bytes must be a whole number");
    answer.kind = RouteOverride::Kind::huge;
    answer.huge_bytes = *size;
  } else {
    answer.body = req.body;
  }
  state.overrides.set(path, std::move(answer));
  res.set_content("ok\n", "text/plain");
}

}  // namespace

// The handlers hold `state` by reference, so it must outlive the server.
void install_control_routes(httplib::Server& server, StationState& state) {
  server.Get("/health", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("ok\n", "text/plain");
  });
  server.Put("/routes", [&state](const httplib::Request& req, httplib::Response& res) {
    set_route(state, req, res);
  });
  // Recorded likes and open streams are left alone; DELETE /likes and POST /cut-streams deal with
  // those.
  server.Post("/reset", [&state](const httplib::Request&, httplib::Response& res) {
    state.overrides.clear();
    state.hls_failing = false;
    state.segments_failing = false;
    state.segments_held = false;
    state.playlist_frozen_at_ms = 0;
    state.shifted_clock.set_offset(std::chrono::milliseconds(0));
    state.hangs.release_all();
    res.set_content("ok\n", "text/plain");
  });
  server.Get("/likes", [&state](const httplib::Request&, httplib::Response& res) {
    res.set_content(state.likes.to_json().dump(), "application/json");
  });
  server.Delete("/likes", [&state](const httplib::Request&, httplib::Response& res) {
    state.likes.clear();
    res.set_content("ok\n", "text/plain");
  });
  server.Post("/cut-streams", [&state](const httplib::Request&, httplib::Response& res) {
    state.streams.release_all();
    res.set_content("ok\n", "text/plain");
  });
  // The offset replaces the previous one and does not add to it: 5000 followed by 2000 leaves the
  // clock 2000 ms ahead.
  server.Put("/clock", [&state](const httplib::Request& req, httplib::Response& res) {
    auto offset = read_number<std::int64_t>(req.get_param_value("offset_ms"));
    if (!offset) return refuse(res, "offset_ms must be a whole number of milliseconds");
    state.shifted_clock.set_offset(std::chrono::milliseconds(*offset));
    res.set_content("ok\n", "text/plain");
  });
  server.Post("/hls/fail", [&state](const httplib::Request&, httplib::Response& res) {
    state.hls_failing = true;
    res.set_content("ok\n", "text/plain");
  });
  server.Post("/hls/fail-segments", [&state](const httplib::Request&, httplib::Response& res) {
    state.segments_failing = true;
    res.set_content("ok\n", "text/plain");
  });
  server.Post("/hls/hold-segments", [&state](const httplib::Request&, httplib::Response& res) {
    state.segments_held = true;
    res.set_content("ok\n", "text/plain");
  });
  server.Post("/hls/freeze", [&state](const httplib::Request&, httplib::Response& res) {
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(state.clock().time_since_epoch());
    // Zero means not frozen, so the exchange succeeds only for the first freeze. If the playlist
    // was frozen at 5000, a second call at 8000 finds a value other than 0 and leaves 5000 in
    // place.
    std::int64_t unfrozen = 0;
    state.playlist_frozen_at_ms.compare_exchange_strong(unfrozen, now.count());
    res.set_content("ok\n", "text/plain");
  });
}

}  // namespace vlm::demo
