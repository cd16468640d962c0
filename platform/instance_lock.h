#pragma once
// One game per data folder. Two copies of the game on one folder would each keep their own copy
// of the preferences in memory and the last writer would win, so the second copy is turned away.
// The lock is an flock on <data dir>/instance.lock: the kernel drops it when the process ends in
// any way (a kill included), so a crashed game never locks the player out.
//
// The owner also answers the copies turned away: it listens on a local socket in the abstract
// namespace (no file, so a read-only folder works too) named after the folder, and a later copy
// asks it to bring its window to the front instead of opening a second one. The lock stays the
// only judge of who owns the folder: only the lock's owner listens, and the asking copy talks
// only to a process of the same user, the one the lock file names.

#include <filesystem>
#include <functional>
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

  // What the owner said when asked to come to the front.
  enum class Answer {
    kShown,     // its window is in front now
    kNoWindow,  // it runs without a window (headless, a picture)
    kNoAnswer,  // nobody answered in time, or the answer came from a stranger
  };
  // Asks the owner of `data_dir` to bring its window to the front; waits up to `timeout_s` for
  // the answer (the owner answers between two frames, and may still be starting). `holder` is
  // the process id the lock file names (0: unknown, then any process of this user may answer).
  static Answer AskOwnerToShow(const std::filesystem::path& data_dir, long holder, double timeout_s);

  // The owner's side: answers every copy waiting now, without blocking. `show` brings the window
  // to the front and says whether there is one; without it the answer is kNoWindow. Returns how
  // many were answered.
  int AnswerRequests(const std::function<bool()>& show);

 private:
  InstanceLock() = default;
  void Listen();
  int fd_ = -1;
  int listen_fd_ = -1;
  std::filesystem::path data_dir_;
  Status status_ = Status::kUnavailable;
  long holder_ = 0;
  std::string error_;
};

}  // namespace md
