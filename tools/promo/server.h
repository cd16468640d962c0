#pragma once
// The promotion server: a small HTTP/1.1 server on 127.0.0.1 that serves the catalogue of
// tools/promo/catalogue.h. Each connection is answered on a thread of its own, so a slow answer
// holds up nobody else. Nothing here ever listens beyond loopback.
//
// Addresses:
//   /promo/<name>.json          a descriptor: "apps", "fullscreen" and "video" exist from the
//                               start; Put or SetDescriptor add or replace any name
//   /promo/icon/<i>.png|.jpg    the painted icon of app i (PNG or JPEG bytes)
//   /promo/picture/<i>.png      the closing picture of app i
//   /promo/video/<i>.mp4        the promotion video of app i (made on first request)
//   /promo/broken.json          a descriptor cut off in the middle (not JSON)
// Any address may start with one or more of these, in this order, to misbehave:
//   /fail                       404, no body
//   /slow/<ms>                  the answer waits that long (at most 30 s, ends early on Stop)
//   /truncated                  the headers promise the whole body, half of it comes, then the
//                               connection closes
//   /huge                       a body of 48 MiB of zeros (larger than any promotion file)
// And for scenarios, which cannot call into the server:
//   /control/descriptor?name=apps&version=6&count=4&own=2&fail=1,3&version_text=1
//                      &no_version=1&no_list=1&video=1&full_screen=Yes,No
//                               (re)makes /promo/<name>.json from those options

#include "tools/promo/catalogue.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace md::promo_tool {

struct ServerOptions {
  int port = 0;  // 0: a free port
  int apps = 6;
  int version = 5;
  int video_apps = 3;
  VideoOptions video;
};

class PromoServer {
 public:
  explicit PromoServer(ServerOptions options = {});
  ~PromoServer();
  PromoServer(const PromoServer&) = delete;
  PromoServer& operator=(const PromoServer&) = delete;

  // Binds 127.0.0.1 and starts serving. False with the reason when the port cannot be had.
  bool Start(std::string* error);
  void Stop();

  int port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string Url(const std::string& path) const { return base() + path; }

  // Serves `body` at `path` (exact, without the query).
  void Put(const std::string& path, std::string body, std::string content_type = "application/json");
  // /promo/<name>.json made from `options` (their `base` is filled in).
  void SetDescriptor(const std::string& name, DescriptorOptions options);

  // Makes the videos of the video descriptor now. Each is otherwise made on its first request,
  // which then waits for the encoder: a run whose downloads must not depend on how fast this
  // machine encodes (a loaded one can take longer than a download may) makes them first.
  bool PrepareVideos(std::string* error);

  // The paths asked for so far (with their query), oldest first.
  std::vector<std::string> Requests() const;
  // How many requests asked for exactly `path` (without the query).
  int Count(const std::string& path) const;

 private:
  struct Answer {
    int status = 200;
    std::string content_type;
    std::string body;
  };
  void Accept();
  void Serve(int fd);
  Answer Route(const std::string& path, const std::string& query);
  const std::string& Video(int index);

  ServerOptions options_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::mutex video_mutex_;
  std::vector<std::thread> connections_;
  std::map<std::string, Answer> fixed_;
  std::map<int, std::string> videos_;
  std::vector<std::string> requests_;
};

}  // namespace md::promo_tool
