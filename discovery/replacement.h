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
// Whatever fails, the target stays as it was and the fresh file is removed;
// a fresh file that a killed run left behind is removed by the next
// replacement of the same target.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// What a file this process creates with mode gets: its owner and group, the
// mode less the umask, and the label the directory gives (none set here).
FileAttributes attributesOfNew(mode_t mode = 0666);

// The fresh files that interrupted runs left, found by listing each
// directory once. A step that replaces many files of one directory (the
// queue update: one PPD file and one backup a queue) hands the same
// Leftovers to each replacement, instead of each listing the directory
// again. Sound while no other run makes fresh files there: one run at a
// time, under the run lock.
class Leftovers {
 public:
  // Removes the fresh files of target that were in its directory when it was
  // first listed (regular files only: what else stands there is not ours).
  void removeFor(const std::string& target);

 private:
  // Per directory, the names that have the shape of a fresh file.
  std::map<std::string, std::vector<std::string>> found_;
};

class Replacement {
 public:
  // Makes the fresh file "<dir>/.<name>.XXXXXX" beside target (mode 0600),
  // after removing the fresh files of target an interrupted run left (found
  // through leftovers when given, else by listing the directory).
  explicit Replacement(std::string target, Leftovers* leftovers = nullptr);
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

  // Whether the fresh file holds exactly text, read back through the file
  // made here (whatever wrote it).
  bool holds(std::string_view text) const;

  // Flushes the fresh file, gives it attributes and renames it over the
  // target, then flushes the directory. False (and nothing replaced) when
  // any step fails, or when the fresh name no longer holds the file made
  // here.
  bool commit(const FileAttributes& attributes);

  // The errno of the step that failed (making the fresh file, writing,
  // flushing, owning, labelling, renaming); 0 when none did, ESTALE when the
  // fresh name no longer held the file made here.
  int failure() const { return failure_; }

  // After a commit, the replaced file's open descriptor, for a writer that
  // goes on appending to it (the log); an empty one before.
  Fd takeFd();

 private:
  bool fail(int error);

  std::string target_;
  std::string fresh_;
  Fd fd_;
  bool committed_ = false;
  int failure_ = 0;
};

// Writes text to path through a Replacement. False when nothing was replaced.
bool replaceFile(const std::string& path, std::string_view text, const FileAttributes& attributes);
