/*
 * Answers HTTP requests on loopback from a table of stored answers, and paints icons and encodes
 * videos on demand. Start binds the port, fills the table, then launches an accept thread that
 * gives each connection its own thread. That thread reads one request, logs it, strips the
 * misbehaviour prefixes, asks Route for an answer, sends it and closes. One mutex guards the
 * table, the video cache, the request log and the thread list, while a second serialises encoding.
 * A stop flag, polled in short waits, lets Stop join the threads.
 */
#include "tools/promo/server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sstream>

namespace md::promo_tool {
namespace {

// send may accept only part of the buffer, so this loops over the rest. MSG_NOSIGNAL turns a
// vanished client into a false return instead of a SIGPIPE that would end the process.
bool SendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Matches whole path segments only: "/fail/promo/apps.json" becomes "/promo/apps.json", while
// "/failure" is left alone and gives false.
bool Eat(std::string& path, std::string_view prefix) {
  if (path.rfind(prefix, 0) != 0 || (path.size() > prefix.size() && path[prefix.size()] != '/')) return false;
  path.erase(0, prefix.size());
  return true;
}

// A key without "=" gets the value "1", so "count=4&video" gives count "4" and video "1". A
// repeated key keeps its last value, and nothing is percent-decoded.
std::map<std::string, std::string> ParseQuery(const std::string& query) {
  std::map<std::string, std::string> out;
  std::stringstream in(query);
  for (std::string pair; std::getline(in, pair, '&');) {
    const size_t eq = pair.find('=');
    out[pair.substr(0, eq)] = eq == std::string::npos ? "1" : pair.substr(eq + 1);
  }
  return out;
}

// Empty, non-numeric and out-of-range text all make stoi throw and so give `def`; trailing
// characters are ignored, so "12x" is 12.
int ToInt(const std::string& s, int def) {
  try {
    return std::stoi(s);
  } catch (...) {
    return def;
  }
}

// "/promo/icon/3.png" with prefix "/promo/icon/" and ending ".png": 3, else -1.
int IndexIn(const std::string& path, std::string_view prefix, std::string_view ending) {
  if (path.rfind(prefix, 0) != 0 || path.size() <= prefix.size() + ending.size() ||
      path.compare(path.size() - ending.size(), ending.size(), ending) != 0) {
    return -1;
  }
  const std::string digits = path.substr(prefix.size(), path.size() - prefix.size() - ending.size());
  // Six digits at most keep stoi within int, so it cannot throw here.
  if (digits.empty() || digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return -1;
  return std::stoi(digits);
}

}  // namespace

PromoServer::PromoServer(ServerOptions options) : options_(options) {}

// A std::thread destroyed while still joinable terminates the program, so the threads are joined
// first.
PromoServer::~PromoServer() { Stop(); }

// `error` must not be null: it is written without a check on failure.
bool PromoServer::Start(std::string* error) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(options_.port));
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 64) != 0) {
    *error = "cannot listen on 127.0.0.1:" + std::to_string(options_.port) + ": " + std::strerror(errno);
    ::close(listen_fd_);
    listen_fd_ = -1;
    return false;
  }
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  // With port 0 the system picks the port, so the real one is read back from the socket. This must
  // precede the descriptors below, whose addresses are built from port_.
  port_ = ntohs(addr.sin_port);

  DescriptorOptions pictures;
  pictures.version = options_.version;
  pictures.count = options_.apps;
  SetDescriptor("apps", pictures);
  SetDescriptor("fullscreen", pictures);
  DescriptorOptions video = pictures;
  video.video = true;
  video.count = options_.video_apps;
  SetDescriptor("video", video);
  // Read without the lock, which is fine only because no other thread runs yet; the acceptor
  // starts last.
  const std::string whole = fixed_["/promo/apps.json"].body;
  Put("/promo/broken.json", whole.substr(0, whole.size() / 2));

  acceptor_ = std::thread([this] { Accept(); });
  return true;
}

// Does nothing when the server is not listening, so a second call, or the destructor after an
// explicit Stop, is harmless.
void PromoServer::Stop() {
  if (listen_fd_ < 0) return;
  stop_ = true;
  // Once the acceptor has ended, no connection can be added behind the swap below.
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> connections;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    connections.swap(connections_);
  }
  // Joined without holding mutex_, because a connection thread may still need it to finish its
  // request.
  for (auto& t : connections) t.join();
  ::close(listen_fd_);
  listen_fd_ = -1;
}

void PromoServer::Put(const std::string& path, std::string body, std::string content_type) {
  std::lock_guard<std::mutex> lock(mutex_);
  fixed_[path] = Answer{200, std::move(content_type), std::move(body)};
}

// Any `base` the caller set is overwritten. The descriptor is built before Put takes the lock.
void PromoServer::SetDescriptor(const std::string& name, DescriptorOptions options) {
  options.base = base();
  Put("/promo/" + name + ".json", Descriptor(options));
}

std::vector<std::string> PromoServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

// Misbehaviour prefixes count as part of the path: "/fail/promo/apps.json?x=1" counts for
// "/fail/promo/apps.json", not for "/promo/apps.json".
int PromoServer::Count(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(std::count_if(requests_.begin(), requests_.end(), [&](const std::string& r) {
    return r.substr(0, r.find('?')) == path;
  }));
}

void PromoServer::Accept() {
  while (!stop_) {
    pollfd p{listen_fd_, POLLIN, 0};
    // The 20 ms timeout bounds how long a stop request goes unnoticed.
    if (::poll(&p, 1, 20) <= 0) continue;
    const int fd = ::accept(listen_fd_, nullptr, nullptr);
    if (fd < 0) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    connections_.emplace_back([this, fd] {
      Serve(fd);
      ::close(fd);
    });
  }
}

void PromoServer::Serve(int fd) {
  // The request line and headers; a client that sends nothing for 5 s is dropped.
  std::string data;
  char buf[4096];
  // Set once for the whole header; arriving bytes do not extend it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (data.find("\r\n\r\n") == std::string::npos) {
    if (stop_ || std::chrono::steady_clock::now() > deadline || data.size() > 64 * 1024) return;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    data.append(buf, static_cast<size_t>(n));
  }
  const size_t sp1 = data.find(' ');
  // Without a first space, sp1 + 1 wraps to 0 and this search fails too, so the check below covers
  // both cases.
  const size_t sp2 = data.find(' ', sp1 + 1);
  if (sp1 == std::string::npos || sp2 == std::string::npos) return;
  const std::string target = data.substr(sp1 + 1, sp2 - sp1 - 1);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Logged before the prefixes are stripped and before any delay, so a slow request shows up at
    // once.
    requests_.push_back(target);
  }
  const size_t q = target.find('?');
  std::string path = target.substr(0, q);
  const std::string query = q == std::string::npos ? "" : target.substr(q + 1);

  bool fail = false, truncated = false, huge = false;
  int delay_ms = 0;
  fail = Eat(path, "/fail");
  if (path.rfind("/slow/", 0) == 0) {
    // For "/slow/200/truncated/promo/apps.json" the next slash is at 9, giving a delay of 200 and
    // leaving "/truncated/promo/apps.json" for the checks below.
    const size_t end = path.find('/', 6);
    delay_ms = std::clamp(ToInt(path.substr(6, end - 6), 0), 0, 30'000);
    path = end == std::string::npos ? "/" : path.substr(end);
  }
  truncated = Eat(path, "/truncated");
  huge = Eat(path, "/huge");

  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(delay_ms);
  while (!stop_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (stop_) return;

  // A failed request never reaches Route, so it neither encodes a video nor changes a descriptor.
  Answer answer = fail ? Answer{404, "text/plain", ""} : Route(path, query);
  const std::string status = answer.status == 200 ? "200 OK" : std::to_string(answer.status) + " Not Found";
  if (huge && answer.status == 200) {
    constexpr size_t kHuge = 48u << 20;
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                             std::to_string(kHuge) + "\r\nConnection: close\r\n\r\n";
    if (!SendAll(fd, head.data(), head.size())) return;
    const std::string zeros(64 * 1024, '\0');
    // 48 MiB is exactly 768 chunks of 64 KiB, so the loop ends on the promised length.
    for (size_t sent = 0; sent < kHuge && !stop_; sent += zeros.size()) {
      if (!SendAll(fd, zeros.data(), zeros.size())) return;
    }
    return;
  }
  const std::string head = "HTTP/1.1 " + status + "\r\nContent-Type: " + answer.content_type +
                           "\r\nContent-Length: " + std::to_string(answer.body.size()) +
                           "\r\nConnection: close\r\n\r\n";
  if (!SendAll(fd, head.data(), head.size())) return;
  // Content-Length above already named the full size; a body of 1001 bytes sends 500.
  const size_t body = truncated ? answer.body.size() / 2 : answer.body.size();
  SendAll(fd, answer.body.data(), body);
}

PromoServer::Answer PromoServer::Route(const std::string& path, const std::string& query) {
  if (path == "/control/descriptor") {
    // Looking up an absent key with [] inserts an empty value, which ToInt turns into the default.
    // A count() test therefore has to come before any [] on the same key.
    auto q = ParseQuery(query);
    DescriptorOptions o;
    o.version = ToInt(q["version"], options_.version);
    o.count = std::clamp(ToInt(q["count"], options_.apps), 0, 500);
    o.own_index = q.count("own") ? ToInt(q["own"], -1) : -1;
    // Presence alone switches these flags on, so "version_text=0" does too.
    o.version_as_text = q.count("version_text") > 0;
    o.no_version = q.count("no_version") > 0;
    o.no_list = q.count("no_list") > 0;
    o.video = q.count("video") > 0;
    std::stringstream fails(q["fail"]);
    for (std::string f; std::getline(fails, f, ',');) o.failing.insert(ToInt(f, -1));
    std::stringstream flags(q["full_screen"]);
    // Empty places are kept: "Yes,,No" gives three entries, the middle one leaving IsFullScreen
    // out.
    for (std::string f; std::getline(flags, f, ',');) o.full_screen.push_back(f);
    const std::string name = q.count("name") ? q["name"] : "apps";
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; })) {
      return {400, "text/plain", "bad name"};
    }
    // Takes mutex_ through Put, so it must not be called with that lock held.
    SetDescriptor(name, o);
    return {200, "text/plain", "ok\n"};
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Stored answers win over generated ones, so Put can replace an icon or video address. The
    // answer is copied under the lock, and a later Put cannot alter it while it is being sent.
    if (auto it = fixed_.find(path); it != fixed_.end()) return it->second;
  }
  if (int i = IndexIn(path, "/promo/icon/", ".png"); i >= 0) return {200, "image/png", PaintIcon(i, false)};
  if (int i = IndexIn(path, "/promo/icon/", ".jpg"); i >= 0) return {200, "image/jpeg", PaintIcon(i, true)};
  if (int i = IndexIn(path, "/promo/picture/", ".png"); i >= 0) return {200, "image/png", PaintClosingPicture(i)};
  if (int i = IndexIn(path, "/promo/video/", ".mp4"); i >= 0) {
    const std::string& video = Video(i);
    if (video.empty()) return {500, "text/plain", ""};
    return {200, "video/mp4", video};
  }
  return {404, "text/plain", ""};
}

bool PromoServer::PrepareVideos(std::string* error) {
  // Stops at the first failure; videos already made stay cached.
  for (int i = 0; i < options_.video_apps; ++i) {
    if (Video(i).empty()) {
      if (error) *error = "the promotion video of app " + std::to_string(i) + " could not be made";
      return false;
    }
  }
  return true;
}

// Lock order is video_mutex_, then mutex_. The returned reference outlives both locks because map
// entries do not move and a stored video is not replaced or erased.
const std::string& PromoServer::Video(int index) {
  // Made once per app; the encoder runs outside the request lock so other answers go on.
  std::lock_guard<std::mutex> encode(video_mutex_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = videos_.find(index); it != videos_.end()) return it->second;
  }
  std::string error;
  std::string bytes = EncodeVideo(index, options_.video, &error);
  std::lock_guard<std::mutex> lock(mutex_);
  // An empty result is stored as well, so a failed encode is not tried again.
  return videos_[index] = std::move(bytes);
}

}  // namespace md::promo_tool
