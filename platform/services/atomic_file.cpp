/*
 * Replaces or reads one whole file through POSIX descriptors. The writer fills a sibling file
 * ending in .tmp, syncs and closes it, and only then renames it over the target, so a failure
 * before the rename leaves the old content in place. The reader checks type and size on the open
 * descriptor before it allocates memory.
 */
#include "platform/services/atomic_file.h"

#include "platform/log.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace md {

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view content, std::string* error) {
  std::error_code ec;
  // The error code only keeps this from throwing; if the folder is still missing, the open below
  // fails and reports it.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  const std::filesystem::path tmp = file.string() + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = "cannot create " + tmp.string();
    return false;
  }
  // write may take fewer bytes than asked: if 4 of 10 are taken, the next call sends 6 from offset
  // 4.
  size_t done = 0;
  bool ok = true;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  // close stands first so the descriptor is released even when ok is already false.
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    std::filesystem::remove(tmp, ec);
    if (error) *error = "cannot write " + tmp.string();
    return false;
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    if (error) *error = "cannot replace " + file.string();
    return false;
  }
  return true;
}

bool ReadWholeFile(const std::filesystem::path& file, std::string& out, std::size_t max_bytes) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Only a regular file of a sane size: a name linked to /dev/zero or a huge file in the data
  // folder must not take the game's memory.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::uintmax_t>(info.st_size) > max_bytes) {
    Log::Error("{}: not a regular file of at most {} bytes; not read", file.string(), max_bytes);
    ::close(fd);
    return false;
  }
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  bool ok = true;
  while (done < text.size()) {
    const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (!ok) return false;
  text.resize(done);  // shrank while read: what was there
  // Assigned only here, so the caller's string keeps its old value whenever the answer is false.
  out = std::move(text);
  return true;
}

}  // namespace md
