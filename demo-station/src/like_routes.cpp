// The website's likes endpoint.
#include "likes.hpp"
#include "station_routes.hpp"

namespace vlm::demo {
namespace {

// Shared by all three methods, so that the OPTIONS answer covers the same address as POST and
// DELETE.
constexpr const char* kLikesPath = "/wp-json/vlm-like/v1/likes";

// The request is recorded before the answer is chosen, so refused ones are in the book too, with
// `accepted` false. A missing header is stored as empty text.
void answer_like(StationState& state, const httplib::Request& req, httplib::Response& res) {
  LikeRequest record{req.method,
                     req.get_header_value("X-VLM-Like-Key"),
                     req.get_header_value("Authorization"),
                     req.get_header_value("Content-Type"),
                     req.body,
                     false};
  record.accepted = like_headers_match(state.like_key, record.like_key, record.authorization);
  // Copied out because the record is moved into the book before the answer is decided.
  const bool accepted = record.accepted;
  state.likes.record(std::move(record));
  if (!accepted) {
    res.status = 401;
    res.set_content(kLikeRefusedBody, "application/json; charset=UTF-8");
    return;
  }
  res.status = 200;
  // The handler is registered for POST and DELETE alone, so the other branch means DELETE.
  if (req.method == "POST") {
    res.set_content(R"({"ok":true})", "application/json; charset=UTF-8");
  } else {
    res.set_content(R"({"ok":true,"deleted":true})", "application/json; charset=UTF-8");
  }
}

}  // namespace

void install_like_routes(httplib::Server& server, StationState& state) {
  auto handler = [&state](const httplib::Request& req, httplib::Response& res) {
    answer_like(state, req, res);
  };
  server.Post(kLikesPath, handler);
  server.Delete(kLikesPath, handler);
  // Browsers send this preflight without the key, so it is answered without a check and is not
  // recorded. They may reuse the answer for 600 seconds.
  server.Options(kLikesPath, [](const httplib::Request&, httplib::Response& res) {
    res.status = 204;
    res.set_header("Access-Control-Allow-Methods", "POST, DELETE, OPTIONS");
    res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type, X-VLM-Like-Key");
    res.set_header("Access-Control-Max-Age", "600");
  });
}

}  // namespace vlm::demo
