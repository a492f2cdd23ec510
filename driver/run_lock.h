// One run of setup at a time. Two runs at once would each back up, rewrite
// and replace the same queues' PPD files and write one log between them, so
// a run holds an exclusive lock on a file under /run/lock from before it
// opens its log to its end; the kernel lets go of it however the run ends.
#pragma once

#include <string>

#include "driver/foundation/file_system.h"

class RunLock {
 public:
  enum class State {
    Held,    // this run holds the lock
    Busy,    // another run holds it
    Failed,  // no lock file could be opened; error() says why
  };

  // Takes the lock on path without waiting. The lock file is opened with
  // O_NOFOLLOW; something at path that is not root's own regular file (a
  // link, or a file another user made in the world-writable lock directory
  // to hold the lock against root) is removed and the file made anew.
  explicit RunLock(const std::string& path);

  State state() const { return state_; }
  int error() const { return error_; }

 private:
  Fd fd_;
  State state_ = State::Failed;
  int error_ = 0;
};
