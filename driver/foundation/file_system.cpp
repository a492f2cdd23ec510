#include "driver/foundation/file_system.h"

#include <sys/stat.h>
#include <unistd.h>

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

bool entryExists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

int isDirectory(const std::string& path) {
  struct stat info {};
  return exists(path) && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? 1 : 0;
}

void Fd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

std::optional<std::vector<std::string>> listEntries(const std::string& directory) {
  Dir dir = openDir(directory);
  if (!dir) return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  return names;
}
