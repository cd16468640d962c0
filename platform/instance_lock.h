#pragma once
// One game per data folder. Two copies of the game on one folder would each keep their own copy
// of the preferences in memory and the last writer would win, so the second copy is turned away.
// The lock is an flock on <data dir>/instance.lock: the kernel drops it when the process ends in
// any way (a kill included), so a crashed game never locks the player out.

#include <filesystem>
#include <memory>
#include <string>

namespace md {

class InstanceLock {
 public:
  enum class Status {
    kAcquired,     // this process owns the folder
    kHeld,         // another process owns it (`holder` says which, when it could be read)
    kUnavailable,  // no lock file can be made here (a read-only folder): nothing can be written
  };

  // Creates the folder when needed. Never blocks.
  static std::unique_ptr<InstanceLock> Acquire(const std::filesystem::path& data_dir);

  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  Status status() const { return status_; }
  // The process id written by the owner, or 0 when unknown.
  long holder() const { return holder_; }
  // Why the lock could not be made (kUnavailable).
  const std::string& error() const { return error_; }

  static constexpr const char* kFileName = "instance.lock";

 private:
  InstanceLock() = default;
  int fd_ = -1;
  Status status_ = Status::kUnavailable;
  long holder_ = 0;
  std::string error_;
};

}  // namespace md
