// The demo station: the station's services on 127.0.0.1 over TLS, plus a control interface.
#include <httplib.h>

#include <sys/socket.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "config/build_config.hpp"
#include "control_routes.hpp"
#include "station_routes.hpp"

namespace {

using vlm::demo::StationState;

constexpr const char* kLoopback = "127.0.0.1";
// Each endless stream and each hung request holds a worker for as long as it lasts.
constexpr std::size_t kStationWorkers = 64;
constexpr std::size_t kControlWorkers = 4;

int fail(const std::string& message) {
  std::cerr << "vlm-demo-station: " << message << "\n";
  return 1;
}

// Written under a temporary name and renamed, so a reader never sees half a line.
bool write_port_file(const std::string& path, int tls_port, int control_port) {
  const std::string temporary = path + ".tmp." + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << tls_port << " " << control_port << "\n";
    if (!out.flush()) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// A station started right after another on the same port must bind although the old one's
// closed connections linger in TIME_WAIT (SO_REUSEADDR), and must fail while another station
// still listens there: the library's default SO_REUSEPORT would let two stations share the
// port and split each other's requests.
void reuse_address_only(socket_t sock) {
  const int yes = 1;
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

int bind_port(httplib::Server& server, int port) {
  server.set_socket_options(reuse_address_only);
  if (port == 0) return server.bind_to_any_port(kLoopback);
  return server.bind_to_port(kLoopback, port) ? port : -1;
}

}  // namespace

int main(int argc, char** argv) {
  auto options = vlm::demo::parse_options(std::vector<std::string>(argv + 1, argv + argc));
  if (!options) return fail(options.error() + "\n" + vlm::demo::usage_text());

  auto media = vlm::demo::load_media_library(options->media_dir);
  if (!media) return fail("media folder " + options->media_dir + ": " + media.error());

  // Signals are taken by sigwait below; every thread started from here on inherits the mask.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  auto state = std::make_unique<StationState>();
  state->options = *options;
  state->media = std::move(*media);
  for (const auto& segment : state->media.hls_loop) {
    if (segment.discontinuity && !state->hls_durations.empty())
      state->hls_breaks.push_back(state->hls_durations.size());
    state->hls_durations.push_back(segment.duration_seconds);
  }
  state->like_key = VLM_DEMO_LIKE_KEY;

  httplib::SSLServer station(options->cert_file.c_str(), options->key_file.c_str());
  if (!station.is_valid()) {
    return fail("cannot use the certificate " + options->cert_file + " with the key " +
                options->key_file);
  }
  httplib::Server control;
  station.new_task_queue = [] { return new httplib::ThreadPool(kStationWorkers); };
  control.new_task_queue = [] { return new httplib::ThreadPool(kControlWorkers); };

  const int tls_port = bind_port(station, options->port);
  if (tls_port <= 0) return fail("cannot listen on 127.0.0.1:" + std::to_string(options->port));
  const int control_port = bind_port(control, options->control_port);
  if (control_port <= 0) {
    return fail("cannot listen on 127.0.0.1:" + std::to_string(options->control_port));
  }

  state->own_origin = "https://127.0.0.1:" + std::to_string(tls_port);
  state->tracks =
      vlm::demo::demo_tracks(std::string(vlm::config::station_lan_origin), state->own_origin);
  vlm::demo::install_station_routes(station, *state);
  vlm::demo::install_control_routes(control, *state);

  std::thread station_thread([&] { station.listen_after_bind(); });
  std::thread control_thread([&] { control.listen_after_bind(); });

  int status = 0;
  if (!options->port_file.empty() && !write_port_file(options->port_file, tls_port, control_port)) {
    status = fail("cannot write the port file " + options->port_file);
  } else {
    std::cout << "vlm-demo-station: " << state->own_origin
              << " (control http://127.0.0.1:" << control_port << ")" << std::endl;
    int received = 0;
    sigwait(&stop_signals, &received);
  }

  // Streams and hung requests hold workers: release them so the pools can finish.
  state->streams.shut_down();
  state->hangs.shut_down();
  station.stop();
  control.stop();
  station_thread.join();
  control_thread.join();
  return status;
}
