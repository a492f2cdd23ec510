#include "driver/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Our own lock file: a regular file of this user. (Its content does not
// matter, so a second name for it does no harm.)
bool isOwnLockFile(const struct stat& info) { return S_ISREG(info.st_mode) && info.st_uid == ::geteuid(); }

}  // namespace

RunLock::RunLock(const std::string& path) {
  // A planted entry is removed and the name tried again; one that comes back
  // at once each time is given up on.
  for (int attempt = 0; attempt < 3; ++attempt) {
    fd_.reset(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    struct stat info {};
    if (fd_ && ::fstat(fd_.get(), &info) == 0 && isOwnLockFile(info)) {
      if (::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) {
        state_ = State::Held;
      } else {
        error_ = errno;
        state_ = error_ == EWOULDBLOCK ? State::Busy : State::Failed;
      }
      return;
    }
    error_ = fd_ ? EPERM : errno;
    fd_.reset();
    // Only what stands at the name itself is removed, never what a link names.
    if (::lstat(path.c_str(), &info) != 0 || isOwnLockFile(info) || ::unlink(path.c_str()) != 0) return;
  }
}
