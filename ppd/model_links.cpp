/*
 * Works out how the CUPS model directory reaches the shared PPD trees and settles the package's
 * PPD directory. settlePpdLocations takes the survey from findPpdLocations, lets scanModelLinks
 * collect entries leading into the tree the location flags favour, and hands them to
 * linkPackagePpdDir. That keeps an earlier installation's directory or picks one of three
 * strategies by CUPS version and whether anything was recorded; each strategy rewrites
 * ppd.packagePpdDir and may make it or link it into the model directory as kwo.
 */
#include "ppd/model_links.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "driver/foundation/file_system.h"
#include "driver/foundation/log.h"
#include "driver/foundation/state.h"
#include "install/fs_helpers.h"
#include "install/package_ppd_dir.h"

namespace {

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

std::string modelKwoPath(const PpdLocations& ppd) { return ppd.ppdDir + "/kwo"; }

// A symbolic link, or a directory that holds subdirectories.
bool isCandidateEntry(const std::string& path) {
  struct stat info {};
  // lstat comes first so that a link counts whatever it points to. A directory's link count is 2
  // plus one per subdirectory where each child's ".." is counted, so an empty directory, with a
  // count of 2, is no candidate.
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) return true;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_nlink > 2;
}

// What the entry points to as a link; empty for a directory. None when the
// target does not fit a text.
std::optional<std::string> linkTargetOf(const std::string& path) {
  // The buffer is longer than kTextMax so that a target over kTextMax, even one readlink cuts
  // short, gives n above kTextMax. readlink writes no terminator, hence the length-based string.
  char buffer[kTextMax + 2];
  const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
  if (n < 0) return std::string();
  if (static_cast<std::size_t>(n) > kTextMax) {
    logMsg(Msg::LinkTargetTooLong, path, static_cast<int>(kTextMax));
    return std::nullopt;
  }
  return std::string(buffer, static_cast<std::size_t>(n));
}

// The tree whose links the scan looks for, by the location flags.
const char* treePattern(int flags) {
  if (flags & kHasFoomatic) return "foomatic";
  if (flags & kHasUsrSharePpd) return "/usr/share/ppd";
  if (flags & kHasOptSharePpd) return "/opt/share/ppd";
  return nullptr;
}

void record(std::vector<ModelLink>& links, const std::string& path, const std::string& target) {
  links.push_back({path, target});
  logMsg(Msg::LinkLine, static_cast<int>(links.size()), path, target);
}

// Makes packagePpdDir when it is missing; "Created directory" only when it
// is there afterwards.
void ensurePackagePpdDir(const std::string& dir) {
  logMsg(Msg::PackagePpdDirLine, dir);
  if (isDirectory(dir)) return;
  logMadeDirectory(dir, kPackagePpdDirMode, makePackagePpdDir(dir));
  // The directory is checked again rather than trusting makePackagePpdDir, so a failed make logs
  // Could not create. On success the log shows Created directory twice, once from logMadeDirectory
  // and once here.
  logMsg(isDirectory(dir) ? Msg::CreatedDirectory : Msg::CouldNotCreateDir, dir);
}

void linkIntoModelDir(const PpdLocations& ppd) {
  std::string line = format(text(Msg::LinkLine), 1, modelKwoPath(ppd), ppd.packagePpdDir);
  if (makeLink(ppd.packagePpdDir, modelKwoPath(ppd)) != 0) line += text(Msg::Wrong);
  logLine(line);
}

// CUPS 1.3 and later find PPD files below the shared trees themselves.
int chooseForNewCups(PpdLocations& ppd) {
  const int flags = ppd.ppdLocationFlags;
  // dir aliases packagePpdDir, so the contains checks read the directory the survey suggested
  // before a branch overwrites it. For example, with only /usr/share/ppd flagged, a suggested
  // foomatic kwo under /usr/share is kept.
  std::string& dir = ppd.packagePpdDir;
  int result = 1;
  if (flags & kHasUsrSharePpd) {
    if (flags & kHasOpenprinting)
      dir = "/usr/share/ppd/openprinting/kwo";
    else if (flags & kHasVendorTree)
      dir = "/usr/share/ppd/kwo";
    else if (flags & kHasOptSharePpd)
      dir = contains(dir, "/usr/opt") ? "/usr/opt/ppd/kwo" : "/usr/share/ppd/kwo";
    else if (!contains(dir, "/usr/share"))
      dir = "/usr/share/ppd/kwo";
  } else if (flags & kHasOptSharePpd) {
    if (!contains(dir, "/usr/opt")) {
      dir = "/usr/opt/ppd/kwo";
    } else if (contains(dir, "/opt/share")) {
      dir = modelKwoPath(ppd);
      result = 0;
    } else {
      dir = "/opt/share/ppd/kwo";
    }
  } else {
    dir = modelKwoPath(ppd);
    result = 0;
  }
  // Every branch ends here, so the chosen directory is made when missing, even with result 0.
  ensurePackagePpdDir(dir);
  return result;
}

// Older CUPS without a recorded link: a kwo directory in a shared tree,
// linked into the model directory.
int chooseForOldCupsWithoutLinks(PpdLocations& ppd) {
  const int flags = ppd.ppdLocationFlags;
  if (flags & kHasUsrSharePpd) {
    ppd.packagePpdDir = "/usr/share/ppd/kwo";
    logMsg(Msg::PackagePpdDirLine, ppd.packagePpdDir);
    // A kwo already in the model directory means nothing is made or linked; the result is still 1.
    if (exists(modelKwoPath(ppd))) return 1;
    if (!exists(ppd.packagePpdDir))
      logMadeDirectory(ppd.packagePpdDir, kPackagePpdDirMode, makePackagePpdDir(ppd.packagePpdDir));
    linkIntoModelDir(ppd);
    return 1;
  }
  if (flags & kHasOptSharePpd) {
    ppd.packagePpdDir = "/opt/share/ppd/kwo";
    logMsg(Msg::PackagePpdDirLine, ppd.packagePpdDir);
    if (exists(modelKwoPath(ppd))) return 1;
    linkIntoModelDir(ppd);
    return 1;
  }
  ppd.packagePpdDir = modelKwoPath(ppd);
  logMsg(Msg::PackagePpdDirLine, ppd.packagePpdDir);
  return 1;
}

// Older CUPS with recorded links: kwo below the tree a recorded link leads to.
int chooseForOldCupsWithLinks(PpdLocations& ppd, const std::vector<ModelLink>& links) {
  const int flags = ppd.ppdLocationFlags;
  const char* pattern = (flags & kHasCustomDir)                      ? "custom"
                        : (flags & kHasFoomatic)                 ? "foomatic"
                        : (flags & (kHasUsrSharePpd | kHasOptSharePpd)) ? "/share/ppd"
                                                                  : nullptr;
  int result = 0;
  ppd.packagePpdDir = modelKwoPath(ppd);
  for (const ModelLink& link : links) {
    if (!pattern || !contains(link.name, pattern)) continue;
    // An absolute target is taken as it stands, a relative one through the entry itself. For
    // example, custom -> ../tree gives model/custom/kwo, which reaches tree/kwo through the link.
    const std::string& base = !link.target.empty() && link.target[0] == '/' ? link.target : link.name;
    const std::size_t slash = base.rfind('/');
    const std::string last = slash == std::string::npos ? base : base.substr(slash + 1);
    ppd.packagePpdDir = last == "kwo" ? base : base + "/kwo";
    result = 1;
    break;
  }
  ensurePackagePpdDir(ppd.packagePpdDir);
  return result;
}

}  // namespace

int scanModelLinks(const PpdLocations& ppd, std::vector<ModelLink>& links) {
  if (!exists(ppd.ppdDir)) return 0;
  links.clear();
  int result = 0;
  Dir dir = openDir(ppd.ppdDir);
  // Entries come in readdir order, which decides which ones fill the eight slots and which link
  // counts as first.
  for (struct dirent* entry; dir && links.size() < kModelLinkMax && (entry = ::readdir(dir.get()));) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = ppd.ppdDir + "/" + name;
    // Each step overwrites result, so the return is whichever of -1 and 1 was set last; -1 also
    // keeps NoKnownLinks out of the log.
    if (contains(path, "foomatic")) result = -1;
    if (!isCandidateEntry(path)) continue;
    const std::optional<std::string> target = linkTargetOf(path);
    if (!target) continue;
    if (ppd.ppdLocationFlags & kHasCustomDir) {
      if (!contains(path, "custom")) continue;
      record(links, path, *target);
      result = 1;
      continue;
    }
    const char* pattern = treePattern(ppd.ppdLocationFlags);
    // The target must hold the tree's name, so a directory entry, with its empty target, is never
    // recorded here; the first match ends the scan.
    if (!pattern || !contains(*target, pattern)) continue;
    record(links, path, *target);
    result = 1;
    break;
  }
  if (result == 0) logMsg(Msg::NoKnownLinks, ppd.ppdDir);
  return result;
}

int linkPackagePpdDir(PpdLocations& ppd, const std::vector<ModelLink>& links, int cupsVersion) {
  if (!exists(ppd.ppdDir)) return 0;
  if (!ppd.existingPpdDir.empty()) {
    ppd.packagePpdDir = ppd.existingPpdDir;
    logMsg(Msg::PackagePpdDirLine, ppd.packagePpdDir);
    logMsg(Msg::UsingPreviousPpdDir, ppd.packagePpdDir);
    return 1;
  }
  if (cupsVersion >= 1300) return chooseForNewCups(ppd);
  if (links.empty()) return chooseForOldCupsWithoutLinks(ppd);
  return chooseForOldCupsWithLinks(ppd, links);
}

PpdLocations settlePpdLocations(int cupsVersion) {
  PpdLocations ppd = findPpdLocations();
  if (ppd.ppdDir.empty()) return ppd;
  std::vector<ModelLink> links;
  scanModelLinks(ppd, links);
  linkPackagePpdDir(ppd, links, cupsVersion);
  return ppd;
}
