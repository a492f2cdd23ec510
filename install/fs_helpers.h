// Small file-system operations shared by installation and queue update.
#pragma once

#include <optional>
#include <string>

// The mode of every directory setup makes: only root may change what is in
// it. Setup runs as root on machines other users log in to, and a directory
// they could write would let them swap or plant what root later copies,
// runs or rewrites there.
inline constexpr unsigned kDirectoryMode = 0755;

// What an attempt to make a directory came to.
enum class DirMade {
  AlreadyThere,  // something stands at the path (a directory or not)
  Made,          // made now, with exactly the mode asked for
  ModeNotSet,    // made now, but its mode could not be set
  NotMade,       // mkdir failed
};

// The one place that makes directories: makes path (not its parents) when
// nothing stands there and sets exactly mode, whatever the umask. Reports
// nothing; logMadeDirectory says what makeDir says about it.
DirMade createDirectory(const std::string& path, unsigned mode);

// Logs a directory made now: "Created directory" and its mode line.
void logMadeDirectory(const std::string& path, unsigned mode, DirMade made);

// 1 when it made the directory now (chmod-ed to exactly mode), 0 when path is
// an existing directory, -1 otherwise. With create off it is a pure test.
int makeDir(const std::string& path, int create, unsigned mode);

// Makes every missing directory along path (kDirectoryMode), path included.
void makePath(const std::string& path);

// Sets a directory (links followed) that its group or others may write to
// exactly mode, unless it is shared on purpose (sticky). Returns the mode it
// had when it was changed, none when it was left as it was.
std::optional<unsigned> tightenDirectory(const std::string& path, unsigned mode);

// 0 when it made link as a symbolic link to target, -1 otherwise.
int makeLink(const std::string& target, const std::string& link);

// Copies the bytes of source into target (created or truncated).
void copyFile(const std::string& source, const std::string& target);
