#pragma once
// Runs the demo station for a test: spawns the built binary on free loopback ports with the
// build's demo TLS files and media, waits until it listens, and stops it on destruction.
#include <string>

#include <sys/types.h>
#include <nlohmann/json_fwd.hpp>

namespace vlm::demo {

class DemoStationProcess {
 public:
  struct Options {
    int port = 0;  // 0: any free port
    double track_seconds = 3;
  };

  DemoStationProcess();
  explicit DemoStationProcess(Options options);
  ~DemoStationProcess();
  DemoStationProcess(const DemoStationProcess&) = delete;
  DemoStationProcess& operator=(const DemoStationProcess&) = delete;

  std::string origin() const;  // "https://127.0.0.1:<port>"
  int port() const;
  std::string control_url() const;  // "http://127.0.0.1:<control port>"

  // Control helpers; each throws std::runtime_error when the control interface refuses.
  void set_route(const std::string& path, int status, const std::string& body,
                 const std::string& content_type = "application/json");
  void set_route_hang(const std::string& path);
  void set_route_bytes(const std::string& path, int status, std::string raw_body);
  void set_route_huge(const std::string& path, int status, unsigned long long size,
                      const std::string& content_type = "application/octet-stream");
  void reset_routes();  // also HLS failure and clock offset
  nlohmann::json likes();
  void clear_likes();
  void cut_streams();
  void fail_hls();
  void fail_hls_segments();    // segments only; the playlist keeps moving
  void freeze_hls_playlist();  // the playlist keeps listing the same window
  void hold_hls_segments();    // segment requests go unanswered until a reset
  // Runs the station's clock `offset_ms` ahead of the wall clock (now playing, schedule, HLS).
  void set_clock_offset(long long offset_ms);

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  int control_port_ = 0;
  std::string port_file_;
};

// The demo certificate authority of this build.
std::string demo_ca_pem_path();

}  // namespace vlm::demo
