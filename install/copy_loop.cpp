#include "install/copy_loop.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "discovery/shell.h"
#include "driver/foundation/account.h"
#include "driver/foundation/file_system.h"
#include "driver/foundation/log.h"
#include "driver/foundation/progress.h"
#include "driver/foundation/state.h"
#include "driver/foundation/text.h"
#include "install/fs_helpers.h"
#include "install/info_file.h"
#include "install/labels.h"
#include "install/manifest.h"
#include "install/manifest_paths.h"
#include "install/package_ppd_dir.h"
#include "install/uninstall_script.h"

namespace {

constexpr const char* kArchive = "/var/tmp/PlovaPPDFiles4.0-7.tar";
// A target is at most this long (a 512-byte buffer with its terminator).
constexpr std::size_t kTargetMax = 511;

void logBlanked(std::string line) {
  blankControls(line);
  logLine(line);
}

// Where the loop stands between items.
struct LoopState {
  std::string packagePpdDir;  // as the PPD directory step left it
  bool copySwitch = false;
  bool madeDirectory = false;
  std::optional<std::string> target;  // the previous item's target, if any
  bool targetRefused = false;         // the previous item had no PPD directory to go to
};

void changeToSourceDir(const std::string& sourceDir) {
  if (::chdir(sourceDir.c_str()) == 0)
    logMsg(Msg::ChangedDir, sourceDir);
  else
    logMsg(Msg::CouldNotChangeDir, sourceDir);
}

// An install directory that others may write (an earlier version made it
// 0777) would let them swap what root writes and runs there.
void tightenInstallDir() {
  if (const auto was = tightenDirectory(state.installDir, kDirectoryMode))
    logMsg(Msg::InstallDirTightened, state.installDir, *was, kDirectoryMode);
}

void checkInstallDir() {
  int result;
  if (state.upgradeMode == 0) {
    if (state.installDir == kDefaultInstallDir) makePath(state.installDir);
    result = makeDir(state.installDir, 1, kDirectoryMode);
  } else {
    result = makeDir(state.installDir, 0, kDirectoryMode);
  }
  if (result < 0) {
    logMsg(Msg::InstallDirNotOk, state.installDir);
    stopRun(format(text(Msg::StopInstallDir), state.installDir));
  }
  logBlanked(format(text(Msg::InstallDirLine), state.installDir));
}

void settleInfoFile() {
  switch (state.upgradeMode) {
    case 0:
      writeInfoFile();
      logBlanked(format(text(Msg::CreatingInfoFile), state.installDir));
      break;
    case 1:
      convertInfoFile();
      logBlanked(format(text(Msg::ConvertingInfoFile), state.installDir));
      break;
    default:
      logBlanked(format(text(Msg::SkippingInfoFile), state.installDir));
      break;
  }
}

// The directory that receives "?" items; none when there is no PPD
// directory at all. The package's files never go to /tmp instead, where a
// link planted at their names would lead the copy anywhere.
std::optional<std::string> ppdTarget(const std::string& packagePpdDir) {
  if (!packagePpdDir.empty() && isDirectory(packagePpdDir)) return packagePpdDir;
  if (!state.ppdDir.empty() && isDirectory(state.ppdDir)) return state.ppdDir;
  return std::nullopt;
}

// The target of an item by its destination; none when the item has no
// place to go (no previous target, no PPD directory, or a target too long
// to hold).
std::optional<std::string> targetOf(const InstallItem& item, LoopState& loop) {
  const std::string& d = item.destination;
  std::string target;
  bool alwaysMake = false;
  bool refused = false;
  switch (destinationKind(d)) {
    case Destination::InstallDir: target = format("%s/%s", state.installDir, item.source); break;
    case Destination::PpdDir:
      loop.copySwitch = true;
      if (auto ppd = ppdTarget(loop.packagePpdDir)) target = *ppd;
      else refused = true;
      break;
    case Destination::Below:
      target = format("%s/%s", state.installDir, d.substr(2));
      alwaysMake = true;
      break;
    case Destination::Absolute:
      target = d;
      alwaysMake = true;
      break;
    case Destination::Previous:
      if (loop.target) target = *loop.target;
      else refused = loop.targetRefused;
      if (!loop.target && !refused) return std::nullopt;
      break;
  }
  loop.targetRefused = refused;
  if (refused) {
    logMsg(Msg::NoPpdDirForItem, item.source);
    return std::nullopt;
  }
  if (target.size() > kTargetMax) {
    logMsg(Msg::TargetTooLong, item.source, static_cast<int>(kTargetMax));
    return std::nullopt;
  }
  if (alwaysMake || loop.madeDirectory) makeDir(target, 1, kDirectoryMode);
  if (alwaysMake) loop.madeDirectory = true;
  return target;
}

// Where cp puts the copied files: the file of each name in the target
// directory, or the target itself.
std::vector<std::string> installedPaths(const std::vector<std::string>& copied, const std::string& target) {
  const bool intoDirectory = isDirectory(target);
  std::vector<std::string> paths;
  for (const std::string& name : copied)
    paths.push_back(intoDirectory ? format("%s/%s", target, lastComponent(name)) : target);
  return paths;
}

// Gives every copied file its mode.
void setModes(const std::vector<std::string>& installed, int mode) {
  for (const std::string& modePath : installed) {
    if (::chmod(modePath.c_str(), static_cast<mode_t>(mode)) == 0)
      logMsg(Msg::ChangedRights, modePath, mode);
    else
      logMsg(Msg::CouldNotChmod, modePath, mode);
  }
}

bool isCopied(const InstallItem& item, const std::string& target, const LoopState& loop) {
  return hasCopiedSource(item) && target.size() > 2 && loop.copySwitch;
}

void installItem(int number, const InstallItem& item, LoopState& loop) {
  if (state.debugLevel > 0)
    std::fputs(format(text(Msg::CopyTraceItem), number, item.source, item.destination, item.mode).c_str(),
               stderr);
  loop.target = targetOf(item, loop);
  if (!loop.target) return;
  const std::string& target = *loop.target;
  if (!isCopied(item, target, loop)) return;

  // The expansion is taken before the copy: a pattern's matches are the
  // files that cp is about to copy.
  std::vector<std::string> copied = expandSource("", item.source);
  if (copied.empty()) copied.push_back(item.source);
  const std::vector<std::string> installed = installedPaths(copied, target);
  const Progress shown(format(text(Msg::ProgressCopying), item.source));
  std::string status = format(text(Msg::CopyingFile), item.source, target);
  blankControls(status);
  // The source stays unquoted so that its pattern expands; the manifest
  // reader lets only file-name and pattern characters through. "--" ends
  // cp's options: a file named like one (-s, -v) that a pattern matches is
  // copied, not obeyed.
  const std::string command = format("%s  -- %s %s", shellWord(state.cmdCp), item.source, shellWord(target));
  if (noteWrites(installed, [&] { return runShell(command); }) != 0) {
    logFailure(status + text(Msg::Wrong));
    return;
  }
  logLine(status);
  if (item.mode > 0) setModes(installed, item.mode);
}

// Links the filter into /usr/bin. A dangling link left by an earlier
// installation elsewhere is replaced: it can only be ours, and it would
// block the link for good.
void linkFilter() {
  struct stat info {};
  if (::access(kFilterLink, F_OK) != 0 && ::lstat(kFilterLink, &info) == 0 && S_ISLNK(info.st_mode) &&
      ::unlink(kFilterLink) == 0)
    logMsg(Msg::RemovedDanglingLink, kFilterLink);
  if (::access(kFilterLink, F_OK) != 0) {
    const std::string target = packageFilePath(PackageFile::Filter, state.installDir);
    const std::string line = format(text(Msg::LinkLine), 1, kFilterLink, target);
    if (makeLink(target, kFilterLink) != 0) {
      logFailure(line + text(Msg::Wrong));
    } else {
      logLine(line);
      noteFileInstalled(kFilterLink);
    }
  }
  setLabel(kFilterLink, "-u system_u", 1);
  setLabel(kUnpackedFilter, "-t bin_t", 1);
}

}  // namespace

InstallOutcome goInstall(int items) {
  // The package's bin directory stands for the package itself (the source
  // directory has that form already once it is settled).
  const std::string sourceDir = state.sourceDir == kDefaultBinDir ? kDefaultInstallDir : state.sourceDir;
  changeToSourceDir(sourceDir);
  LoopState loop;
  loop.copySwitch = sourceDir != state.installDir;
  if (loop.copySwitch) logMsg(Msg::SetupAfterRpm, sourceDir);

  if (prepareInstallDir(state.installDir) != 1) {
    logMsg(Msg::CannotPrepareInstallDir, state.installDir);
    logMsg(Msg::QuitInstallation);
    stopRun(format(text(Msg::StopInstallDir), state.installDir));
  }
  tightenInstallDir();
  loop.packagePpdDir = preparePackagePpdDir(state.packagePpdDir, state.ppdDir);
  if (state.upgradeMode == 1) archiveOldPpds(loop.packagePpdDir);
  checkInstallDir();
  // What the run installed is what it changed: a file written again as it
  // was, or a script that differs only in its date, is not counted.
  noteWrites({packageFilePath(PackageFile::InfoFile, state.installDir)}, settleInfoFile);
  const auto listed = std::span<const InstallItem>(itemTable).first(
      static_cast<std::size_t>(std::clamp(items, 0, static_cast<int>(kItemTableSize))));
  noteWrites({packageFilePath(PackageFile::UninstallScript, state.installDir)},
             [&] { writeUninstallScript(loop.packagePpdDir, manifestPaths(listed, state.installDir, sourceDir)); },
             isScriptDateLine);
  logBlanked(text(Msg::StartScripts));

  const std::string start = format(text(Msg::CopyLoopStart), items);
  if (state.debugLevel > 0) std::fputs(start.c_str(), stderr);
  logLine(start);
  for (int i = 0; i < items && i < static_cast<int>(kItemTableSize); ++i)
    installItem(i, itemTable[static_cast<std::size_t>(i)], loop);
  linkFilter();
  return InstallOutcome{loop.packagePpdDir};
}

int archiveOldPpds(const std::string& directory) {
  if (::access(directory.c_str(), F_OK) != 0) {
    logMsg(Msg::CannotAccessPpdDir, directory);
    return -1;
  }
  // tar writes a fresh file of our own, which then replaces the archive's
  // name: whatever stood there (a planted link included) is not followed.
  // "--" keeps a file named like an option from being read as one.
  std::string temporary = std::string(kArchive) + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    logMsg(Msg::CouldNotMakeArchive, kArchive);
    return -1;
  }
  ::fchmod(fd, 0644);
  ::close(fd);
  const std::string script = format(
      "#!/bin/sh\nc=`pwd`\ncd %s || exit 1\ntar cf %s -- *\ns=$?\ncd \"${c}\"\nexit $s\n",
      shellWord(directory), shellWord(temporary));
  int status = runShell(script);
  if (status == 0 && ::rename(temporary.c_str(), kArchive) != 0) status = -1;
  if (status != 0) {
    ::unlink(temporary.c_str());
    logFailure(format(text(Msg::CouldNotSavePpdFiles), directory, status));
    return status;
  }
  logMsg(Msg::SavedPpdFiles, directory);
  logMsg(Msg::SavedPpdFilesTo, kArchive);
  return status;
}

void blankControls(std::string& text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
}
