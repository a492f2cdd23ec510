// The one way setup replaces a file that matters: a queue's PPD file, a
// backup, the information file, the uninstall script, a queue's
// configuration file, the run record.
//
// The new content goes into a fresh file made exclusively in the target's
// own directory (O_CREAT|O_EXCL|O_NOFOLLOW, so nothing planted there is
// reused or written through), written by setup or by a command, flushed to
// disk, given the owner, group, mode and SELinux label the target must have,
// and renamed over the target; then the directory is flushed as well. Readers
// of the target see the old file or the new one, never a part of either.
// Whatever fails, the target stays as it was and the fresh file is removed.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "driver/foundation/file_system.h"

// What a replaced file is given.
struct FileAttributes {
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0644;
  std::optional<std::string> selinuxLabel;  // "security.selinux", when the system keeps one
};

// The attributes of an existing regular file (not followed through a link);
// none when path is not one.
std::optional<FileAttributes> attributesOf(const std::string& path);

// What a file this process creates now is given: its owner and group, and
// mode 0666 narrowed by the umask.
FileAttributes newFileAttributes();

class Replacement {
 public:
  // Makes the fresh file "<dir>/.<name>.XXXXXX" beside target (mode 0600).
  explicit Replacement(std::string target);
  // Removes the fresh file unless it was renamed over the target.
  ~Replacement();
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  // Whether the fresh file could be made.
  bool ok() const { return static_cast<bool>(fd_); }
  const std::string& target() const { return target_; }
  // The fresh file's name, for a command that writes the content itself.
  const std::string& freshPath() const { return fresh_; }

  // Appends text to the fresh file; false when the write failed.
  bool write(std::string_view text);

  // Flushes the fresh file, gives it attributes and renames it over the
  // target, then flushes the directory. False (and nothing replaced) when
  // any step fails, or when the fresh name no longer holds the file made
  // here.
  bool commit(const FileAttributes& attributes);

  // After a commit, the replaced file's open descriptor, for a writer that
  // goes on appending to it (the log); an empty one before.
  Fd takeFd();

 private:
  std::string target_;
  std::string fresh_;
  Fd fd_;
  bool committed_ = false;
};

// Writes text to path through a Replacement. False when nothing was replaced.
bool replaceFile(const std::string& path, std::string_view text, const FileAttributes& attributes);
