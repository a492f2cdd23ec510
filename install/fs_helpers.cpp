#include "install/fs_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "driver/foundation/file_system.h"
#include "driver/foundation/log.h"

namespace {

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Reads up to size bytes, retrying short reads, so a block is only short at
// the end of the file.
ssize_t readBlock(int fd, char* data, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, data + got, size - got);
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

}  // namespace

DirMade createDirectory(const std::string& path, unsigned mode) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return DirMade::AlreadyThere;
  if (::mkdir(path.c_str(), mode) != 0) return DirMade::NotMade;
  // mkdir's mode is narrowed by the umask; setting it again makes it exact.
  // It is set on the directory just made, opened without following a link:
  // one swapped in at its name meanwhile never passes the mode on.
  Fd made(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  return made && ::fchmod(made.get(), mode) == 0 ? DirMade::Made : DirMade::ModeNotSet;
}

std::optional<unsigned> tightenDirectory(const std::string& path, unsigned mode) {
  Fd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat info {};
  if (!dir || ::fstat(dir.get(), &info) != 0 || (info.st_mode & 022) == 0) return std::nullopt;
  // A directory shared on purpose (sticky, as /tmp or /dev/shm) stays so:
  // the package never made it, and others rely on writing there.
  if ((info.st_mode & S_ISVTX) != 0) return std::nullopt;
  if (::fchmod(dir.get(), mode) != 0) return std::nullopt;
  return static_cast<unsigned>(info.st_mode & 07777);
}

void logMadeDirectory(const std::string& path, unsigned mode, DirMade made) {
  if (made != DirMade::Made && made != DirMade::ModeNotSet) return;
  logMsg(Msg::CreatedDirectory, path);
  logMsg(made == DirMade::Made ? Msg::ChangedRights : Msg::CouldNotChmod, path, mode);
}

int makeDir(const std::string& path, int create, unsigned mode) {
  if (path.empty()) return -1;
  if (create) {
    const DirMade made = createDirectory(path, mode);
    logMadeDirectory(path, mode, made);
    if (made == DirMade::Made || made == DirMade::ModeNotSet) return 1;
  }
  return isDirectory(path) ? 0 : -1;
}

void makePath(const std::string& path) {
  for (std::size_t slash = path.find('/', 2); slash != std::string::npos; slash = path.find('/', slash + 1))
    makeDir(path.substr(0, slash), 1, kDirectoryMode);
  makeDir(path, 1, kDirectoryMode);
}

int makeLink(const std::string& target, const std::string& link) {
  if (::access(target.c_str(), F_OK) != 0) {
    logMsg(Msg::NoFile, target);
    return -1;
  }
  if (::access(link.c_str(), F_OK) == 0) {
    logMsg(Msg::LinkPathTaken, link);
    return -1;
  }
  return ::symlink(target.c_str(), link.c_str()) == 0 ? 0 : -1;
}

void copyFile(const std::string& source, const std::string& target) {
  Fd in(::open(source.c_str(), O_RDONLY));
  if (!in) return;
  Fd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666));
  if (!out) return;
  constexpr std::size_t kBlock = 40960;
  static char block[kBlock];
  for (;;) {
    const ssize_t n = readBlock(in.get(), block, kBlock);
    if (n <= 0 || !writeAll(out.get(), block, static_cast<std::size_t>(n))) return;
    if (static_cast<std::size_t>(n) < kBlock) return;
  }
}
