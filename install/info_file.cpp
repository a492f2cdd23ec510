/*
 * Finds an installation by reading the USRDIR value from an information file, and writes or
 * converts that file in the install directory. findInstallation chooses the candidate path, which
 * is PLOVAINFO or a file under kDefaultInstallDir, and hands it to probe. probe opens the file,
 * checks its owner with infoFileTrusted, then scans it with scanForUsrdir. writeInfoFile builds
 * the whole text with freshInfoText and puts it in place through replaceFile. convertInfoFile
 * copies the old-named file into a Replacement, swapping its first header line, and falls back to
 * writeInfoFile on any failure; all read directory and ids from the shared state.
 */
#include "install/info_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "discovery/replacement.h"
#include "driver/foundation/file_system.h"
#include "driver/foundation/log.h"
#include "driver/foundation/state.h"
#include "driver/foundation/text.h"
#include "driver/foundation/text_file.h"

namespace {

// The information file of the install directory, /opt/kwo standing in for
// an empty one.
std::string infoPath(const char* name) {
  // When state.installDir is empty, kDefaultInstallDir takes its place, so name "x" gives
  // "<kDefaultInstallDir>/x".
  return format("%s/%s", state.installDir.empty() ? kDefaultInstallDir : state.installDir, name);
}

// One probe: returns true on a hit, with directory set.
bool probe(const std::string& candidate, std::string& directory) {
  File file = openFile(candidate, "r");
  // A file that cannot be opened and one with an untrusted owner both count as a miss;
  // infoFileTrusted has already logged the second case.
  if (!file || !infoFileTrusted(file.get(), candidate)) return false;
  std::string value;
  // Only Hit writes to directory, so a failed probe leaves the caller's value as it was.
  switch (scanForUsrdir(file.get(), value)) {
    case UsrdirScan::Hit: directory = value; return true;
    case UsrdirScan::Refused: logMsg(Msg::UsrdirTooLong, candidate, kLinePartMax); return false;
    case UsrdirScan::NulByte: logMsg(Msg::UsrdirNulByte, candidate); return false;
    case UsrdirScan::NoHit: return false;
  }
  return false;
}

std::string freshInfoText() {
  // The USRDIR key is padded with blanks to 16 characters; scanForUsrdir skips them when the value
  // is read back.
  return "#\n# Plova 4.0 Information File\n#\n%%WOXBLOCK_GENERAL_BEGIN\n" +
         format("USRDIR          %s\n", state.installDir) +
         "HOMEDIR         $HOME\nTMPDIR          /tmp\n%%WOXBLOCK_GENERAL_END\n#\n#\n"
         "%%WOXBLOCK_PRINTERS_BEGIN\nDefault\n%%WOXBLOCK_PRINTERS_END\n#\n#\n"
         "%%WOXBLOCK_USERS_BEGIN\nroot\n%%WOXBLOCK_USERS_END\n#\n#\n"
         "%%WOXBLOCK_PRNT_BEGIN Default\nroot\n%%WOXBLOCK_PRNT_END Default\n#\n#\n%%WOXEND\n";
}

}  // namespace

UsrdirScan scanForUsrdir(std::FILE* file, std::string& directory) {
  std::string part;
  while (readPart(file, part)) {
    // The key may stand anywhere in a part, even in a comment or inside another word. Only the
    // first part that holds it is used.
    const std::size_t key = part.find("USRDIR");
    if (key == std::string::npos) continue;
    // Skips the key and the one separator character after it. The clamp turns a part that ends in
    // "USRDIR" into an empty value; "USRDIR=/x" gives at = 7 and the value "/x".
    std::size_t at = std::min(key + 7, part.size());
    while (at < part.size() && isSignedBlankOrBelow(part[at])) ++at;
    std::size_t end = at;
    while (end < part.size() && part[end] != ' ' && part[end] != '\n') ++end;
    // A value that reaches the end of a part of exactly kLinePartMax characters may go on in the
    // next read. One peeked character decides: EOF, a space or a newline means the value was
    // whole.
    if (end == part.size() && static_cast<int>(part.size()) == kLinePartMax) {
      const int next = std::fgetc(file);
      if (next != EOF && next != ' ' && next != '\n') return UsrdirScan::Refused;
    }
    const std::string value = part.substr(at, end - at);
    // A NUL would end every C string built from the value, so the value is refused instead of used
    // shortened.
    if (value.find('\0') != std::string::npos) return UsrdirScan::NulByte;
    directory = value;
    return UsrdirScan::Hit;
  }
  return UsrdirScan::NoHit;
}

bool infoFileTrusted(std::FILE* file, const std::string& path) {
  struct stat info {};
  if (::fstat(::fileno(file), &info) != 0) return false;
  // Root or state.userId as owner is believed. Any other owner is logged with its uid and refused.
  if (info.st_uid == 0 || info.st_uid == static_cast<uid_t>(state.userId)) return true;
  logMsg(Msg::InfoFileNotTrusted, path, static_cast<long long>(info.st_uid));
  return false;
}

std::optional<std::string> infoFileFromEnvironment() {
  const char* named = std::getenv("PLOVAINFO");
  if (named == nullptr) return std::nullopt;
  return std::string(named);
}

int findInstallation(std::string& directory, unsigned& infoVersion) {
  // -1 means no version until a probe hits, and stays so on every miss.
  infoVersion = static_cast<unsigned>(-1);
  const char* fromEnvironment = std::getenv("PLOVAINFO");
  // An over-long PLOVAINFO is refused before either probe runs.
  if (fromEnvironment && std::strlen(fromEnvironment) > kTextMax) {
    logMsg(Msg::InfoPathTooLong, static_cast<int>(kTextMax));
    return 0;
  }
  const bool haveKwo = exists(kDefaultInstallDir);
  // With PLOVAINFO set, both probes read the same file, so a hit always comes from the first probe
  // and reports version 1.
  const auto candidate = [&](const char* name) -> std::string {
    return fromEnvironment ? std::string(fromEnvironment) : format("%s/%s", kDefaultInstallDir, name);
  };

  if (probe(candidate(kOldInfoFileName), directory)) {
    infoVersion = 1;
    return 1;
  }
  // With neither PLOVAINFO nor the default directory, the second probe has nothing to read.
  if (!fromEnvironment && !haveKwo) return 0;
  if (probe(candidate(kInfoFileName), directory)) {
    infoVersion = 2;
    return 1;
  }
  return 0;
}

// The file is written anew and renamed into place (discovery/replacement.h):
// a file that someone else made or holds open at its name, or a link planted
// there, is never written through.
int writeInfoFile() {
  const std::string path = infoPath(kInfoFileName);
  const FileAttributes attributes{static_cast<uid_t>(state.userId), static_cast<gid_t>(state.groupId), 0755,
                                  std::nullopt};
  // A failed replacement is logged as a file that cannot be opened and returned as -1.
  if (!replaceFile(path, freshInfoText(), attributes)) {
    logMsg(Msg::CannotOpenFile, path);
    return -1;
  }
  return 0;
}

void convertInfoFile() {
  const std::string oldPath = infoPath(kOldInfoFileName);
  const std::string newPath = infoPath(kInfoFileName);
  File in = openFile(oldPath, "r");
  if (!in) {
    logMsg(Msg::CannotOpenFile, oldPath);
    writeInfoFile();
    return;
  }
  // Writes collect in the Replacement and reach newPath only through commit.
  Replacement out(newPath);
  bool written = out.ok();
  bool headerReplaced = false;
  std::string part;
  // Copying stops at the first failed write; written carries that failure to the commit check.
  while (written && readPart(in.get(), part)) {
    // Only the first part holding "Information File" is swapped; later ones, such as a comment
    // repeating the words, are copied as read.
    if (!headerReplaced && part.find("Information File") != std::string::npos) {
      written = out.write("# Plova 3.0 Information File\n");
      headerReplaced = true;
    } else {
      written = out.write(part);
    }
  }
  // The old file is closed before commit and never removed, so it stays beside the new one.
  in.reset();
  // The converted file is given what creating it would give it.
  if (!written || !out.commit(attributesOfNew())) {
    logMsg(Msg::CannotOpenFile, newPath);
    // A failure in writing or committing still ends with a fresh file at newPath.
    writeInfoFile();
    return;
  }
  logMsg(Msg::ConvertedInfoFile);
}
