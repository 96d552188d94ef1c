/*
 * Runs the station as a child process and steers it over HTTP. The constructor spawns the binary
 * and polls a port file until both ports can be read; the control helpers depend on that control
 * port. Each helper opens its own client and hands the result to one check that turns failure into
 * an exception. The destructor ends the child before removing the port file.
 */
#include "demo_station_process.hpp"

#include <httplib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

extern char** environ;

namespace vlm::demo {
namespace {

using namespace std::chrono_literals;

constexpr auto kStartLimit = 20s;
constexpr auto kStopLimit = 5s;

// The process id separates test programs running at the same time, the counter separates stations
// within one: process 4711 gets ports-4711-0, then ports-4711-1.
std::string unique_port_file() {
  static std::atomic<int> counter{0};
  std::filesystem::create_directories(VLM_DEMO_RUN_DIR);
  return std::string(VLM_DEMO_RUN_DIR) + "/ports-" + std::to_string(::getpid()) + "-" +
         std::to_string(counter++);
}

// False while the file is missing, empty or holds only the first number, so the caller can simply
// poll.
bool read_ports(const std::string& path, int& port, int& control_port) {
  std::ifstream in(path);
  return static_cast<bool>(in >> port >> control_port);
}

// Polls rather than blocks, since waitpid has no timeout of its own. A true result also means the
// child has been reaped, so its pid must not be signalled again.
bool wait_exit(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    const pid_t done = ::waitpid(pid, nullptr, WNOHANG);
    // ECHILD means there is no such child left to wait for, which counts as exited.
    if (done == pid || (done < 0 && errno == ECHILD)) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

void stop_process(pid_t pid) {
  ::kill(pid, SIGTERM);
  // SIGTERM gives the station five seconds to end by itself. SIGKILL cannot be caught, so the
  // blocking waitpid after it returns and leaves no zombie.
  if (!wait_exit(pid, kStopLimit)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
}

// The limits turn a station that accepts a connection but stays silent into a failed call instead
// of a test that hangs.
httplib::Client control_client(int port) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(5s);
  client.set_read_timeout(10s);
  return client;
}

// Tells two failures apart: no response at all, reported with the client's error, and a response
// other than 200, reported with its body. Even a 204 throws.
void expect_ok(const httplib::Result& result, const std::string& what) {
  if (!result) {
    throw std::runtime_error("demo station control " + what + ": " +
                             httplib::to_string(result.error()));
  }
  if (result->status != 200) {
    throw std::runtime_error("demo station control " + what + ": " +
                             std::to_string(result->status) + " " + result->body);
  }
}

}  // namespace

std::string demo_ca_pem_path() { return std::string(VLM_DEMO_TLS_DIR) + "/ca.pem"; }

DemoStationProcess::DemoStationProcess() : DemoStationProcess(Options{}) {}

DemoStationProcess::DemoStationProcess(Options options) : port_file_(unique_port_file()) {
  // A file left by an earlier process with the same pid would otherwise be read at once as this
  // station's ports.
  std::filesystem::remove(port_file_);
  const std::string tls = VLM_DEMO_TLS_DIR;
  // The control port is passed as 0, so its real number is known only from the port file.
  std::vector<std::string> args = {VLM_DEMO_STATION_BINARY,
                                   "--cert",
                                   tls + "/server.pem",
                                   "--key",
                                   tls + "/server.key",
                                   "--media",
                                   VLM_DEMO_MEDIA_DIR,
                                   "--port",
                                   std::to_string(options.port),
                                   "--control-port",
                                   "0",
                                   "--port-file",
                                   port_file_,
                                   "--track-seconds",
                                   std::to_string(options.track_seconds)};
  // These pointers refer to the strings in args, which must stay unchanged until the spawn call
  // returns. The closing null pointer marks the end of the list.
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // posix_spawn returns the error number itself, so the message uses that value and not errno.
  if (int error = ::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ)) {
    throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(error));
  }

  const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  while (!read_ports(port_file_, port_, control_port_)) {
    int status = 0;
    // Notices a child that ended early, for instance over a bad option, without waiting out the
    // full start limit.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("the demo station exited before it was ready");
    }
    if (std::chrono::steady_clock::now() > deadline) {
      // The destructor does not run when this constructor throws, so the child has to be stopped
      // here.
      stop_process(pid_);
      pid_ = -1;
      throw std::runtime_error("the demo station was not ready in time");
    }
    std::this_thread::sleep_for(10ms);
  }
}

DemoStationProcess::~DemoStationProcess() {
  if (pid_ > 0) stop_process(pid_);
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove(port_file_, ignored);
}

std::string DemoStationProcess::origin() const {
  return "https://127.0.0.1:" + std::to_string(port_);
}

int DemoStationProcess::port() const { return port_; }

std::string DemoStationProcess::control_url() const {
  return "http://127.0.0.1:" + std::to_string(control_port_);
}

// The answer's settings travel in the query, which leaves the request body free to carry the
// answer's bytes unchanged. The octet-stream type describes this upload; the type the route will
// answer with is the content_type parameter.
void DemoStationProcess::set_route(const std::string& path, int status, const std::string& body,
                                   const std::string& content_type) {
  auto client = control_client(control_port_);
  const httplib::Params params = {
      {"path", path}, {"status", std::to_string(status)}, {"content_type", content_type}};
  expect_ok(
      client.Put(httplib::append_query_params("/routes", params), body, "application/octet-stream"),
      "set route " + path);
}

// The body may contain zero bytes, because the string's length decides where it ends.
void DemoStationProcess::set_route_bytes(const std::string& path, int status,
                                         std::string raw_body) {
  set_route(path, status, raw_body, "application/octet-stream");
}

void DemoStationProcess::set_route_hang(const std::string& path) {
  auto client = control_client(control_port_);
  const httplib::Params params = {{"path", path}, {"hang", "1"}};
  expect_ok(client.Put(httplib::append_query_params("/routes", params), "", "text/plain"),
            "hang route " + path);
}

// Only the size is sent, as a decimal number with an empty body, so a huge answer costs the test
// no memory or upload time.
void DemoStationProcess::set_route_huge(const std::string& path, int status,
                                        unsigned long long size, const std::string& content_type) {
  auto client = control_client(control_port_);
  const httplib::Params params = {{"path", path},
                                  {"status", std::to_string(status)},
                                  {"content_type", content_type},
                                  {"huge_bytes", std::to_string(size)}};
  expect_ok(client.Put(httplib::append_query_params("/routes", params), "", "text/plain"),
            "huge route " + path);
}

// Also lets go of requests held by a hang override.
void DemoStationProcess::reset_routes() {
  auto client = control_client(control_port_);
  expect_ok(client.Post("/reset"), "reset");
}

nlohmann::json DemoStationProcess::likes() {
  auto client = control_client(control_port_);
  auto result = client.Get("/likes");
  // Must come before the body is read: without a response, result holds nothing to dereference.
  expect_ok(result, "likes");
  return nlohmann::json::parse(result->body);
}

void DemoStationProcess::clear_likes() {
  auto client = control_client(control_port_);
  expect_ok(client.Delete("/likes"), "clear likes");
}

// Ends streams that are already running; a listener connecting afterwards takes a fresh ticket and
// plays normally.
void DemoStationProcess::cut_streams() {
  auto client = control_client(control_port_);
  expect_ok(client.Post("/cut-streams"), "cut streams");
}

void DemoStationProcess::fail_hls() {
  auto client = control_client(control_port_);
  expect_ok(client.Post("/hls/fail"), "fail HLS");
}

void DemoStationProcess::fail_hls_segments() {
  auto client = control_client(control_port_);
  expect_ok(client.Post("/hls/fail-segments"), "fail HLS segments");
}

void DemoStationProcess::hold_hls_segments() {
  auto client = control_client(control_port_);
  expect_ok(client.Post("/hls/hold-segments"), "hold HLS segments");
}

// Segment requests do not look at the freeze, so segments can still be downloaded while the list
// stands still.
void DemoStationProcess::freeze_hls_playlist() {
  auto client = control_client(control_port_);
  expect_ok(client.Post("/hls/freeze"), "freeze the HLS playlist");
}

}  // namespace vlm::demo

namespace vlm::demo {

// The offset counts from the wall clock, not from the last shift: 60000 followed by 1000 leaves
// the clock one second ahead. Negative values set it back.
void DemoStationProcess::set_clock_offset(long long offset_ms) {
  auto client = control_client(control_port_);
  expect_ok(client.Put("/clock?offset_ms=" + std::to_string(offset_ms), "", "text/plain"),
            "set clock");
}

}  // namespace vlm::demo
