/*
 * Lets client code under test talk to a real socket. The constructor binds and listens before it
 * starts the thread, so Url is usable as soon as the object exists. The thread waits in Serve,
 * accepts a connection and gives it to Handle, which reads a request, records it, asks the handler
 * and sends the answer. The handler and the request list are shared with the test's thread under
 * one mutex.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: one thread, one connection at a time,
// answers from a handler the test sets, records every request. Stops when destroyed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace md::testing {

struct ServedRequest {
  std::string method;
  std::string path;
  std::string body;
};

struct CannedResponse {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  std::string location;  // sent as a Location header when set
};

class LoopbackServer {
 public:
  using Handler = std::function<CannedResponse(const ServedRequest&)>;

  explicit LoopbackServer(Handler handler) : handler_(std::move(handler)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so servers running side by side do not collide;
    // getsockname then tells which one it was.
    addr.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    ::listen(fd_, 16);
    // Started last, because Serve uses the listening socket at once. All members are constructed
    // by now, including the mutex declared after the thread.
    thread_ = std::thread([this] { Serve(); });
  }

  ~LoopbackServer() {
    // The order matters: the flag ends the loop, join waits for it, and the socket is closed only
    // when the thread can no longer poll it.
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Returns a copy taken under the lock, so a test can look through it while the server goes on
  // recording.
  std::vector<ServedRequest> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  void SetHandler(Handler h) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(h);
  }

 private:
  void Serve() {
    // Bounded: a test server never outlives its test by more than a poll interval.
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // Zero is a timeout and a negative value an error; both go back to the stop check.
      if (::poll(&p, 1, 20) <= 0) continue;
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      Handle(c);
      ::close(c);
    }
  }

  void Handle(int c) {
    std::string data;
    char buf[4096];
    size_t header_end = std::string::npos;
    size_t content_length = 0;
    // One limit for reading the whole request, so a client that falls silent cannot hold the
    // thread for good.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) {
        if (stop_) return;
        continue;
      }
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) return;
      data.append(buf, static_cast<size_t>(n));
      if (header_end == std::string::npos) {
        // Searches everything received so far, since the blank line may be split between two
        // reads.
        header_end = data.find("\r\n\r\n");
        if (header_end != std::string::npos) {
          std::string lower = data.substr(0, header_end);
          // Header names are case-insensitive. The cast is needed because tolower is undefined for
          // negative char values.
          for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
          const size_t at = lower.find("content-length:");
          // 15 is the length of "content-length:"; stoul skips the space after it and stops at the
          // line end. Without this header the length stays 0.
          if (at != std::string::npos) content_length = std::stoul(lower.substr(at + 15));
        }
      }
      // The 4 is the blank line's CRLF CRLF: with header_end 100 and a body of 20, reading ends at
      // 124 bytes.
      if (header_end != std::string::npos && data.size() >= header_end + 4 + content_length) break;
    }
    if (header_end == std::string::npos) return;
    ServedRequest req;
    // For "POST /collect HTTP/1.1" the spaces are at 4 and 13, so the path starts at 5 and is 8
    // long.
    const size_t sp1 = data.find(' ');
    const size_t sp2 = data.find(' ', sp1 + 1);
    req.method = data.substr(0, sp1);
    req.path = data.substr(sp1 + 1, sp2 - sp1 - 1);
    req.body = data.substr(header_end + 4, content_length);
    CannedResponse res;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The handler runs with the mutex held, so it must not call Requests or SetHandler on this
      // server: std::mutex is not recursive and would deadlock.
      requests_.push_back(req);
      res = handler_(req);
    }
    const std::string out = "HTTP/1.1 " + std::to_string(res.status) + " X\r\nContent-Type: " +
                            res.content_type +
                            (res.location.empty() ? "" : "\r\nLocation: " + res.location) +
                            "\r\nContent-Length: " + std::to_string(res.body.size()) +
                            "\r\nConnection: close\r\n\r\n" + res.body;
    size_t sent = 0;
    while (sent < out.size()) {
      // send may take part of the data, hence the loop. MSG_NOSIGNAL turns a client that hung up
      // into an error return instead of a SIGPIPE that would end the test program.
      const ssize_t n = ::send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }

  Handler handler_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<ServedRequest> requests_;
};

// A port on loopback where nobody listens (bound, then closed).
inline int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace md::testing
