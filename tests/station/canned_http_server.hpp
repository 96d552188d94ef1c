/*
 * Listens on a free loopback port and serves one connection at a time on its own thread, from
 * construction to destruction. A test registers raw answers by path, sends its requests to
 * origin(), then reads back the request lines. The mutex guards the answers and the recorded
 * lines, which both threads use.
 */
#pragma once
// A plain-HTTP server on 127.0.0.1 that answers each path with a fixed raw response, for the
// runtime behaviour the demo station cannot show (redirects, interim responses).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vlm::station::testing {

class CannedHttpServer {
 public:
  CannedHttpServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address still has port 0, so bind picks a free port; getsockname then writes the chosen
    // one back for origin() to use.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("canned server: cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }

  ~CannedHttpServer() {
    // The flag goes up before the socket is shut down: the shutdown wakes a waiting accept, and
    // the loop must then find the flag set or join() would never return.
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }

  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // `raw` is the whole response as sent: status line, headers, blank line, body.
  void answer(const std::string& path, std::string raw) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(raw);
  }

  // The request lines seen so far ("GET /a HTTP/1.1"), in order.
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void serve() {
    while (!stopping_) {
      int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      handle(client);
      ::close(client);
    }
  }

  void handle(int client) {
    std::string received;
    char buffer[4096];
    // The blank line may arrive split over two reads, so the search covers everything received so
    // far. A request body is not waited for.
    while (received.find("\r\n\r\n") == std::string::npos) {
      ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) return;
      received.append(buffer, static_cast<std::size_t>(got));
    }
    const std::string request_line = received.substr(0, received.find("\r\n"));
    // For "GET /a HTTP/1.1" the path starts at 4 and the next space is at 6, which leaves "/a". A
    // request sent to a proxy has a whole URL here, and that is then the key.
    const auto path_start = request_line.find(' ') + 1;
    const std::string path =
        request_line.substr(path_start, request_line.find(' ', path_start) - path_start);
    std::string response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    {
      // The request is recorded even when no answer matches, and before the reply goes out, so a
      // client that has its reply can already find the line in requests().
      std::lock_guard lock(mutex_);
      requests_.push_back(request_line);
      if (auto found = answers_.find(path); found != answers_.end()) response = found->second;
    }
    ::send(client, response.data(), response.size(), MSG_NOSIGNAL);
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::map<std::string, std::string> answers_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace vlm::station::testing
