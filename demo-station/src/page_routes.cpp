// Small HTML pages standing in for the support sites and the feed items' pages.
#include "station_routes.hpp"

namespace vlm::demo {
namespace {

// The request's path or query is never echoed into the page.
void serve_page(httplib::Response& res, const std::string& heading, const std::string& text) {
  res.set_content("<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" +
                      heading + "</title></head>\n<body><h1>" + heading + "</h1><p>" + text +
                      "</p></body></html>\n",
                  "text/html; charset=utf-8");
}

}  // namespace

void install_page_routes(httplib::Server& server, StationState&) {
  server.Get(R"(/demo/paypal(/.*)?)", [](const httplib::Request&, httplib::Response& res) {
    serve_page(res, "Support Radio Velmora (PayPal demo)",
               "This demo page stands in for the station's PayPal donation page.");
  });
  server.Get(R"(/demo/ko-fi(/.*)?)", [](const httplib::Request&, httplib::Response& res) {
    serve_page(res, "Support Radio Velmora (Ko-fi demo)",
               "This demo page stands in for the station's Ko-fi page.");
  });
  server.Get(R"(/radiovelmora(/.*)?)", [](const httplib::Request&, httplib::Response& res) {
    serve_page(res, "Radio Velmora on SoundCloud (demo)",
               "This demo page stands in for the station's SoundCloud pages.");
  });
}

}  // namespace vlm::demo
