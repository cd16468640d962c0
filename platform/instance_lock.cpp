#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace md {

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
  return lock;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace md
