// Times one fetch_now_playing round trip against the demo station on loopback, a new TLS
// connection each time; and a plain GET of the same address with the host's request options,
// for both ways of handing the trusted roots to a connection: the one parsed store the host
// shares, or the PEM text that libcurl parses again for each connection.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/build_config.hpp"
#include "demo_station_process.hpp"
#include "net/curl_setup.hpp"
#include "station/station_commands.hpp"
#include "station/station_settings.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using vlm::net::RootCertificates;
using vlm::station::HttpRuntime;

enum class TrustSetup { shared_store, blob_per_connection };

double round_trip_ms(HttpRuntime& http, const vlm::station::StationSettings& settings) {
  std::promise<bool> done;
  auto future = done.get_future();
  const auto start = Clock::now();
  vlm::station::fetch_now_playing(
      http, settings, [&done](vlm::Result<nlohmann::ordered_json> reply) {
        if (!reply) std::fprintf(stderr, "reply failed: %s\n", reply.error().c_str());
        done.set_value(reply.ok());
      });
  const bool ok = future.get();
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (!ok) std::exit(1);
  return ms;
}

double percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const auto index =
      static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

size_t drop_body(char*, size_t size, size_t count, void*) { return size * count; }

// One GET on a new easy handle with the host's options; the blob replaces the shared store.
double plain_get_ms(const std::string& url, const RootCertificates& roots, TrustSetup trust) {
  CURL* easy = curl_easy_init();
  char error_text[CURL_ERROR_SIZE] = {};
  vlm::net::RequestSetup setup;
  setup.url = url.c_str();
  setup.roots = &roots;
  setup.error_text = error_text;
  setup.limits.connect = std::chrono::seconds(30);
  setup.callbacks = {drop_body, drop_body, nullptr, nullptr};
  bool ok = easy != nullptr && !vlm::net::configure_request(easy, setup);
  if (ok && trust == TrustSetup::blob_per_connection) {
    curl_blob blob{const_cast<char*>(roots.pem().data()), roots.pem().size(), CURL_BLOB_NOCOPY};
    ok = curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, nullptr) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob) == CURLE_OK;
  }
  const auto start = Clock::now();
  long status = 0;
  if (ok) ok = curl_easy_perform(easy) == CURLE_OK;
  if (ok) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (!ok || status != 200) {
    std::fprintf(stderr, "plain GET failed: %s (status %ld)\n", error_text, status);
    std::exit(1);
  }
  curl_easy_cleanup(easy);
  return ms;
}

void report(const char* label, const std::function<double()>& round_trip, int rounds) {
  round_trip();  // warm-up: first-use costs of the process, not of a request
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) times.push_back(round_trip());
  std::printf("%-40s median %7.2f ms   p90 %7.2f ms\n", label, percentile(times, 0.5),
              percentile(times, 0.9));
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
  vlm::demo::DemoStationProcess station;
  vlm::station::StationSettings settings;
  settings.station_origin = station.origin();
  settings.station_lan_origin = std::string(vlm::config::station_lan_origin);

  std::printf("fetch_now_playing round trip, new TLS connection each, %d rounds, %s\n", rounds,
              station.origin().c_str());
  std::printf("roots: %zu certificates compiled in\n", RootCertificates::built_in().count());
  HttpRuntime http(RootCertificates::built_in());
  report(
      "fetch_now_playing (shared X509 store)", [&] { return round_trip_ms(http, settings); },
      rounds);
  const RootCertificates roots = RootCertificates::built_in();
  const std::string url = vlm::station::now_playing_url(settings);
  report(
      "plain GET, shared X509 store",
      [&] { return plain_get_ms(url, roots, TrustSetup::shared_store); }, rounds);
  report(
      "plain GET, PEM blob per connection",
      [&] { return plain_get_ms(url, roots, TrustSetup::blob_per_connection); }, rounds);
  return 0;
}
