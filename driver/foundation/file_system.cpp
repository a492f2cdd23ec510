/*
 * Looks at the file system: existence tests, checks that only root can change an entry or a whole
 * path, a descriptor owner and directory listings. The root checks apply one rule, onlyRoots, to
 * each entry. The path check walks every prefix with lstat, first as the path is written and then
 * as realpath resolves it.
 */
#include "driver/foundation/file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

bool entryExists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

int isDirectory(const std::string& path) {
  struct stat info {};
  // exists is checked first, so a missing path gives 0 before stat runs.
  return exists(path) && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? 1 : 0;
}

namespace {

bool othersMayWrite(const struct stat& info) {
  // Group write counts against the entry only when the group is not root's: mode 0775 with group 0
  // passes, with group 65534 it fails.
  return (info.st_mode & S_IWOTH) != 0 || ((info.st_mode & S_IWGRP) != 0 && info.st_gid != 0);
}

// A link's own mode means nothing: only its owner counts.
bool onlyRoots(const struct stat& info) {
  return info.st_uid == 0 && (S_ISLNK(info.st_mode) || !othersMayWrite(info));
}

// Every prefix of an absolute path ("/", "/usr", "/usr/sbin", ...), each
// looked at itself (lstat).
bool everyStepOnlyRoots(const std::string& path) {
  // A relative path gives no prefixes to check from "/", so it is refused.
  if (path.empty() || path[0] != '/') return false;
  struct stat info {};
  if (::lstat("/", &info) != 0 || !onlyRoots(info)) return false;
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    // For "/usr//bin" the prefixes checked are "/usr" and "/usr//bin"; the empty step between the
    // two slashes is skipped.
    if (path[at - 1] == '/') continue;  // repeated or trailing slashes
    if (::lstat(path.substr(0, at).c_str(), &info) != 0 || !onlyRoots(info)) return false;
  }
  return true;
}

}  // namespace

bool onlyRootCanChange(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && onlyRoots(info);
}

bool onlyRootCanChangeAlong(const std::string& path) {
  if (!everyStepOnlyRoots(path)) return false;
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return false;
  // The walk as written only sees a link itself, so the resolved path is walked too: a root-owned
  // link into a directory anyone may write fails here.
  const bool resolvedOnlyRoots = everyStepOnlyRoots(real);
  std::free(real);
  return resolvedOnlyRoots;
}

void Fd::reset(int fd) {
  // Closes the descriptor held before, if any, so reset never leaks it.
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

std::optional<std::vector<std::string>> listEntries(const std::string& directory) {
  Dir dir = openDir(directory);
  if (!dir) return std::nullopt;
  std::vector<std::string> names;
  // readdir returns null at the end of the listing and also on an error, so an error ends the list
  // early rather than failing it.
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  return names;
}
