// Times one fetch_now_playing round trip against the demo station on loopback, a new TLS
// connection each time, for both ways of handing the trusted roots to a connection.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/build_config.hpp"
#include "demo_station_process.hpp"
#include "station/station_commands.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using vlm::net::RootCertificates;
using vlm::station::HttpRuntime;
using vlm::station::TrustSetup;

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

void measure(const char* label, TrustSetup trust, int rounds,
             const vlm::station::StationSettings& settings) {
  HttpRuntime http(RootCertificates::built_in(), trust);
  round_trip_ms(http, settings);  // warm-up: first-use costs of the process, not of a request
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) times.push_back(round_trip_ms(http, settings));
  std::printf("%-26s median %7.2f ms   p90 %7.2f ms\n", label, percentile(times, 0.5),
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
  measure("shared X509 store", TrustSetup::shared_store, rounds, settings);
  measure("PEM blob per connection", TrustSetup::blob_per_connection, rounds, settings);
  return 0;
}
