#include "platform/instance_lock.h"

#include "platform/log.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

namespace md {
namespace {

constexpr char kShownByte = 'y';
constexpr char kNoWindowByte = 'n';

// The owner's socket: in the abstract namespace (a leading NUL), named by a hash of the folder's
// full path, so every copy finds it whatever path it was given.
socklen_t SocketAddress(const std::filesystem::path& data_dir, sockaddr_un& addr) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::weakly_canonical(data_dir, ec);
  if (ec) full = std::filesystem::absolute(data_dir, ec);
  uint64_t hash = 1469598103934665603ull;  // FNV-1a, the same in every build
  for (const unsigned char c : full.string()) hash = (hash ^ c) * 1099511628211ull;
  char name[64];
  const int n = std::snprintf(name, sizeof name, "missiondrive-instance-%016llx",
                              static_cast<unsigned long long>(hash));
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path + 1, name, static_cast<std::size_t>(n));
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<std::size_t>(n));
}

bool PeerIs(int fd, long pid) {
  ucred cred{};
  socklen_t size = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return false;
  return cred.uid == ::geteuid() && (pid <= 0 || cred.pid == pid);
}

}  // namespace

std::unique_ptr<InstanceLock> InstanceLock::Acquire(const std::filesystem::path& data_dir) {
  std::unique_ptr<InstanceLock> lock(new InstanceLock());
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  const std::filesystem::path path = data_dir / kFileName;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  // An flock needs no write access: a folder made read-only still keeps two copies apart.
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    lock->error_ = path.string() + ": " + std::strerror(errno);
    return lock;
  }
  lock->fd_ = fd;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) {
      lock->error_ = path.string() + ": " + std::strerror(errno);
      return lock;
    }
    lock->status_ = Status::kHeld;
    char text[32] = {};
    if (::pread(fd, text, sizeof text - 1, 0) > 0) lock->holder_ = std::strtol(text, nullptr, 10);
    return lock;
  }
  lock->status_ = Status::kAcquired;
  // Only for the message the next copy shows; the lock itself is the flock.
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
  }
  lock->data_dir_ = data_dir;
  lock->Listen();
  return lock;
}

void InstanceLock::Listen() {
  sockaddr_un addr;
  const socklen_t size = SocketAddress(data_dir_, addr);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), size) != 0 || ::listen(fd, 8) != 0) {
    // The folder is still ours; a later copy just cannot hand its start over to this one.
    Log::Warn("data dir: a second copy of the game cannot reach this one ({})", std::strerror(errno));
    if (fd >= 0) ::close(fd);
    return;
  }
  listen_fd_ = fd;
}

int InstanceLock::AnswerRequests(const std::function<bool()>& show) {
  if (listen_fd_ < 0) return 0;
  int answered = 0;
  std::optional<bool> shown;  // one raise for everyone who asked since the last frame
  for (;;) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) break;
    if (!PeerIs(fd, 0)) {
      ::close(fd);  // not this user's: no answer, and nothing done
      continue;
    }
    if (!shown) shown = show && show();
    const char byte = *shown ? kShownByte : kNoWindowByte;
    [[maybe_unused]] const ssize_t sent = ::send(fd, &byte, 1, MSG_NOSIGNAL);
    ::close(fd);
    ++answered;
  }
  return answered;
}

InstanceLock::Answer InstanceLock::AskOwnerToShow(const std::filesystem::path& data_dir, long holder,
                                                  double timeout_s) {
  sockaddr_un addr;
  const socklen_t size = SocketAddress(data_dir, addr);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Answer::kNoAnswer;
  Answer answer = Answer::kNoAnswer;
  // Only the process the lock names (or, when it names none, one of this user) is believed.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), size) == 0 && PeerIs(fd, holder)) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout_s));
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) break;
      pollfd p{fd, POLLIN, 0};
      const int r = ::poll(&p, 1, static_cast<int>(left));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      char byte = 0;
      const ssize_t got = ::recv(fd, &byte, 1, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got == 1 && byte == kShownByte) answer = Answer::kShown;
      if (got == 1 && byte == kNoWindowByte) answer = Answer::kNoWindow;
      break;
    }
  }
  ::close(fd);
  return answer;
}

InstanceLock::~InstanceLock() {
  // The socket goes first: once the folder is free, nobody answers for it any more.
  if (listen_fd_ >= 0) ::close(listen_fd_);
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace md
