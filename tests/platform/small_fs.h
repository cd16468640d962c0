#pragma once
// A small real filesystem for tests of a full disk or a read-only data folder: a tmpfs of a given
// size mounted over a fresh temp folder, inside a mount namespace private to this test process
// (so nothing outside it sees the mount). Making the namespace needs root or user namespaces;
// Unavailable() says why when neither is allowed, and the test then skips.

#include "tests/platform/temp_dir.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace md::testing {

class SmallFs {
 public:
  explicit SmallFs(std::size_t bytes) {
    if (!PrivateMounts()) return;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("md-test", dir_.path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
      error_ = std::string("mount: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~SmallFs() {
    if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
  }
  SmallFs(const SmallFs&) = delete;
  SmallFs& operator=(const SmallFs&) = delete;

  // Empty when the filesystem is there.
  const std::string& Unavailable() const { return error_; }
  const std::filesystem::path& path() const { return dir_.path(); }

  bool SetReadOnly(bool read_only) {
    const unsigned long flags = MS_REMOUNT | (read_only ? MS_RDONLY : 0);
    return ::mount("md-test", dir_.path().c_str(), "tmpfs", flags, nullptr) == 0;
  }

  // Writes a file until the filesystem is full.
  static void Fill(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const std::string chunk(4096, 'x');
    while (fd >= 0 && ::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    if (fd >= 0) ::close(fd);
  }

 private:
  bool PrivateMounts() {
    static std::string why = [] {
      if (::unshare(CLONE_NEWNS) != 0) {
        // Not root: a user namespace of our own brings the right to mount in it.
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
          return std::string("cannot make a private mount namespace: ") + std::strerror(errno);
        }
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
      }
      if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::string("cannot make the mounts private: ") + std::strerror(errno);
      }
      return std::string();
    }();
    error_ = why;
    return why.empty();
  }

  TempDir dir_;
  bool mounted_ = false;
  std::string error_;
};

}  // namespace md::testing
