/*
 * Replaces a file by writing into a uniquely named fresh sibling and renaming it over the target.
 * Leftovers lists a directory once and removes fresh files that earlier runs left for a given
 * target. Replacement first clears those leftovers, then creates its own fresh file. Its write and
 * holds methods fill and check that file, and commit verifies the name still refers to the same
 * file, flushes it, sets owner, mode and label, renames it over the target and flushes the
 * directory. If commit is never reached, the destructor unlinks the fresh file.
 */
#include "discovery/replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "driver/foundation/text.h"

namespace {

constexpr const char* kLabelAttribute = "security.selinux";

// mkstemp creates the name exclusively (O_CREAT|O_EXCL): whatever stands
// there already, a planted link included, is never opened.
Fd createFresh(std::string& name) {
  // The six X's are appended to name, and mkostemp replaces them in place with the characters that
  // make the name unique.
  std::vector<char> templ(name.begin(), name.end());
  for (char c : std::string("XXXXXX")) templ.push_back(c);
  templ.push_back('\0');
  const int fd = ::mkostemp(templ.data(), O_CLOEXEC);
  // On failure, the name is cleared so that the destructor unlinks nothing.
  name = fd >= 0 ? std::string(templ.data()) : std::string();
  return Fd(fd);
}

std::optional<std::string> labelOf(const std::string& path) {
  std::vector<char> value(256);
  // lgetxattr does not follow a link. An absent label, or one longer than the 256-byte buffer,
  // gives none.
  const ssize_t n = ::lgetxattr(path.c_str(), kLabelAttribute, value.data(), value.size());
  if (n <= 0) return std::nullopt;
  return std::string(value.data(), static_cast<std::size_t>(n));
}

// A fresh file's name: "." and the target's name (stem "." name "."), then
// six characters of mkstemp's alphabet.
bool hasFreshTail(const std::string& entry, std::size_t from) {
  // The exact length check keeps the files of another target apart. With stem ".q." and entry
  // ".q.ppd.a1B2c3", the 13 characters differ from the required 3+6, so the entry is not matched.
  if (entry.size() != from + 6) return false;
  for (std::size_t i = from; i < entry.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(entry[i]))) return false;
  return true;
}

bool isFreshFileOf(const std::string& entry, const std::string& stem) {
  return entry.compare(0, stem.size(), stem) == 0 && hasFreshTail(entry, stem.size());
}

bool mayBeFreshFile(const std::string& entry) {
  // This matches the shape alone, whatever the target: a leading dot, a dot seven characters from
  // the end, and six alphanumerics after it.
  return entry.size() >= 8 && entry[0] == '.' && entry[entry.size() - 7] == '.' && hasFreshTail(entry, entry.size() - 6);
}

bool flushDirectory(const std::string& directory) {
  Fd dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return dir && ::fsync(dir.get()) == 0;
}

}  // namespace

std::optional<FileAttributes> attributesOf(const std::string& path) {
  struct stat info {};
  // lstat keeps a link, a directory or a FIFO from counting. The mode keeps only the permission
  // bits, setuid, setgid and sticky included.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return FileAttributes{info.st_uid, info.st_gid, static_cast<mode_t>(info.st_mode & 07777), labelOf(path)};
}

FileAttributes attributesOfNew(mode_t mode) {
  // umask can only be read by setting it, so the old mask is put back right away. For example,
  // with 0666 and a umask of 022, the mode becomes 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return FileAttributes{::geteuid(), ::getegid(), static_cast<mode_t>(mode & ~mask & 07777), std::nullopt};
}

void Leftovers::removeFor(const std::string& target) {
  const std::string directory = directoryPart(target);
  // Only the first call for a directory lists it. A failed listing leaves an empty list, so
  // nothing is removed there.
  auto [at, first] = found_.try_emplace(directory);
  std::vector<std::string>& names = at->second;
  if (first) {
    for (std::string& entry : listEntries(directory).value_or(std::vector<std::string>{}))
      if (mayBeFreshFile(entry)) names.push_back(std::move(entry));
  }
  const std::string stem = "." + lastComponent(target) + ".";
  // Each matching name is dropped from the list whether or not it was unlinked, so it is
  // considered only once. Names of other targets stay for their own calls.
  std::erase_if(names, [&](const std::string& entry) {
    if (!isFreshFileOf(entry, stem)) return false;
    const std::string path = directory + "/" + entry;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
    return true;
  });
}

Replacement::Replacement(std::string target, Leftovers* leftovers) : target_(std::move(target)) {
  Leftovers ownListing;
  (leftovers ? *leftovers : ownListing).removeFor(target_);
  fresh_ = directoryPart(target_) + "/." + lastComponent(target_) + ".";
  fd_ = createFresh(fresh_);
  // failure_ takes errno from mkostemp, while ok() reports the result.
  if (!fd_) failure_ = errno;
}

Replacement::~Replacement() {
  if (!committed_ && !fresh_.empty()) ::unlink(fresh_.c_str());
}

bool Replacement::fail(int error) {
  failure_ = error;
  return false;
}

bool Replacement::write(std::string_view text) {
  // EINTR retries the write, and a partial write continues with the rest. Without a file the loop
  // never runs and the result is false.
  while (fd_ && !text.empty()) {
    const ssize_t n = ::write(fd_.get(), text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return static_cast<bool>(fd_);
}

bool Replacement::holds(std::string_view text) const {
  if (!fd_) return false;
  struct stat made {};
  // A size mismatch fails before anything is read. The reads use pread, so the file offset that
  // write appends at is not moved.
  if (::fstat(fd_.get(), &made) != 0 || static_cast<std::size_t>(made.st_size) != text.size()) return false;
  std::vector<char> block(65536);
  for (off_t at = 0; static_cast<std::size_t>(at) < text.size();) {
    const ssize_t n = ::pread(fd_.get(), block.data(), block.size(), at);
    if (n <= 0 || text.compare(static_cast<std::size_t>(at), static_cast<std::size_t>(n),
                               std::string_view(block.data(), static_cast<std::size_t>(n))) != 0)
      return false;
    at += n;
  }
  return true;
}

bool Replacement::commit(const FileAttributes& attributes) {
  if (!fd_ || committed_) return false;
  // A command that wrote the content must have written into this very file.
  struct stat made {}, named {};
  // The open descriptor and the current name must refer to the same regular file, on the same
  // device and inode. If another file now holds the name, commit stops with ESTALE.
  if (::fstat(fd_.get(), &made) != 0 || ::lstat(fresh_.c_str(), &named) != 0 || !S_ISREG(named.st_mode) ||
      made.st_dev != named.st_dev || made.st_ino != named.st_ino)
    return fail(ESTALE);
  // The content reaches the disk before the rename makes the target name point at it.
  if (::fsync(fd_.get()) != 0) return fail(errno);
  if (::fchown(fd_.get(), attributes.owner, attributes.group) != 0) return fail(errno);
  if (::fchmod(fd_.get(), attributes.mode) != 0) return fail(errno);
  // A label is set only when one is given, so a file made with attributesOfNew keeps whatever
  // label its directory gives.
  if (attributes.selinuxLabel &&
      ::fsetxattr(fd_.get(), kLabelAttribute, attributes.selinuxLabel->data(), attributes.selinuxLabel->size(), 0) !=
          0)
    return fail(errno);
  // The rename replaces the target within its own directory in one step, so readers see either the
  // old file or the new one.
  if (::rename(fresh_.c_str(), target_.c_str()) != 0) return fail(errno);
  committed_ = true;
  // The directory flush comes after the rename, and its result does not change the true that
  // commit returns.
  flushDirectory(directoryPart(target_));
  return true;
}

// The descriptor is moved out only after a commit, which leaves ok() false on this object
// afterwards.
Fd Replacement::takeFd() { return committed_ ? std::move(fd_) : Fd(); }

bool replaceFile(const std::string& path, std::string_view text, const FileAttributes& attributes) {
  Replacement replacement(path);
  // Each step runs only if the one before it succeeded. If any step fails, the destructor unlinks
  // the fresh file and the target is left untouched.
  return replacement.ok() && replacement.write(text) && replacement.commit(attributes);
}
