// The toolbox for looking at the file system, shared by every subsystem:
// existence tests, directory listings, and owners that close what they hold.
#pragma once

#include <dirent.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// True when path names something, following links (access F_OK): a dangling
// link counts as missing.
bool exists(const std::string& path);

// True when something stands at path itself, a link included (lstat).
bool entryExists(const std::string& path);

// 1 when path exists and is a directory after following links, else 0.
int isDirectory(const std::string& path);

// Whether only root can change what path names (links followed): it belongs
// to root, and neither others nor a group other than root's may write it.
bool onlyRootCanChange(const std::string& path);

// Whether only root can change what an absolute path leads to, all along
// it: every directory on the way and the entry itself belong to root and no
// one else may write them, both for the path as written (a link on the way
// must be root's too) and for the path its links resolve to.
bool onlyRootCanChangeAlong(const std::string& path);

// Closes a file descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    reset(other.release());
    return *this;
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1);

 private:
  int fd_;
};

struct DirCloser {
  void operator()(DIR* dir) const {
    if (dir) ::closedir(dir);
  }
};
// An open directory, closed when it goes out of scope.
using Dir = std::unique_ptr<DIR, DirCloser>;

inline Dir openDir(const std::string& path) { return Dir(::opendir(path.c_str())); }

// The names in directory in the order the system lists them, "." and ".."
// left out; none when the directory cannot be opened.
std::optional<std::vector<std::string>> listEntries(const std::string& directory);
