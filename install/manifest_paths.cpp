/*
 * Works out which files and directories the manifest's items put strictly below the install
 * directory, placing each item as the copy loop does. manifestPaths walks the items in order and
 * carries two things from one item to the next: the previous item's Place, and whether any item
 * has made a directory yet, because both change where later items land. Each placed source is
 * expanded among the package's files in sourceDir, and only plain files are recorded. Files in the
 * package's fixed list, and made directories that fall inside a whole removed tree, are left out.
 * The directories to remove when empty are sorted deepest first at the end.
 */
#include "install/manifest_paths.h"

#include <algorithm>
#include <optional>

#include "driver/foundation/file_system.h"
#include "driver/foundation/package_paths.h"
#include "driver/foundation/text.h"

namespace {

// Where an item's files go: into the directory target, or to target itself.
struct Place {
  // The path an item's files go to: when intoDirectory is set, each file lands at target/name,
  // otherwise the file is target itself.
  std::string target;
  bool intoDirectory = false;
  bool belowInstallDir = false;
};

// Whether path lies strictly below dir, every step of it a plain name.
bool plainlyBelow(const std::string& path, const std::string& dir) {
  // For example, with dir "/i": "/i/bin" passes, "/i", "/ib" and "/i/" fail on the prefix test,
  // and "/i/../x" fails on its ".." step.
  if (path.size() <= dir.size() + 1 || path.compare(0, dir.size(), dir) != 0 || path[dir.size()] != '/')
    return false;
  std::size_t start = dir.size() + 1;
  // Visits each slash-separated step after dir; a doubled or trailing slash yields an empty step,
  // which is refused.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string step = path.substr(start, end - start);
    if (step.empty() || step == "." || step == "..") return false;
    start = end + 1;
  }
  return true;
}

bool holds(const std::vector<std::string>& list, const std::string& path) {
  return std::find(list.begin(), list.end(), path) != list.end();
}

void addOnce(std::vector<std::string>& list, const std::string& path) {
  if (!holds(list, path)) list.push_back(path);
}

// The package's fixed files below dir.
std::vector<std::string> fixedFiles(const std::string& dir) {
  std::vector<std::string> files;
  for (PackageFile file : kDeinstalledFiles) files.push_back(packageFilePath(file, dir));
  return files;
}

}  // namespace

ManifestPaths manifestPaths(std::span<const InstallItem> items, const std::string& installDir,
                            const std::string& sourceDir) {
  // Trailing slashes are cut but a lone "/" is kept, so "/i/" and "/i" give the same joined paths
  // such as "/i/etc".
  std::string dir = installDir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  const std::vector<std::string> fixed = fixedFiles(dir);
  std::vector<std::string> trees;  // removed whole, never kept for being in use
  for (const char* tree : kDeinstalledTrees) trees.push_back(dir + "/" + tree);
  ManifestPaths paths;
  for (const char* shared : kDeinstalledSharedDirectories) paths.directoriesWhenEmpty.push_back(dir + "/" + shared);
  bool madeDirectory = false;
  std::optional<Place> previous;
  for (const InstallItem& item : items) {
    Place place;
    bool made = false;
    switch (destinationKind(item.destination)) {
      case Destination::InstallDir:
        // "." before any directory-making item puts the file at dir/source itself. After such an
        // item, dir/source is taken as a directory, so README after "./bin" goes to
        // /i/README/README.
        place = {dir + "/" + item.source, madeDirectory};
        made = madeDirectory;
        break;
      case Destination::PpdDir: break;  // the package PPD directory keeps its files
      case Destination::Below:
        place = {dir + "/" + item.destination.substr(2), true};
        made = madeDirectory = true;
        break;
      case Destination::Absolute:
        place = {item.destination, true};
        made = madeDirectory = true;
        break;
      case Destination::Previous:
        // Skipped when no item was placed before it, and previous stays unset. A PPD item sets
        // previous to an empty Place, so a bare destination after it finds no target below dir.
        if (!previous) continue;
        place = *previous;
        break;
    }
    // An empty target, as a PPD item leaves, is never counted as below dir.
    place.belowInstallDir = !place.target.empty() && plainlyBelow(place.target, dir);
    previous = place;
    if (!place.belowInstallDir) continue;
    // A made directory inside a whole removed tree is not listed, because that tree goes in any
    // case.
    if (made && !holds(trees, place.target)) addOnce(paths.directoriesWhenEmpty, place.target);
    if (!hasCopiedSource(item)) continue;
    for (const std::string& match : expandSource(sourceDir, item.source)) {
      const std::string name = lastComponent(match);
      // Only files are recorded: matches that are directories, or named "." or "..", are passed
      // over.
      if (isDirectory(match) || name == "." || name == "..") continue;
      const std::string path = place.intoDirectory ? place.target + "/" + name : place.target;
      if (!holds(fixed, path)) addOnce(paths.files, path);
    }
  }
  // Depth is the number of slashes. stable_sort keeps manifest order among equal depths, so
  // /i/man/man8 comes before /i/etc, /i/bin and /i/man.
  const auto depth = [](const std::string& p) { return std::count(p.begin(), p.end(), '/'); };
  std::stable_sort(paths.directoriesWhenEmpty.begin(), paths.directoriesWhenEmpty.end(),
                   [&](const std::string& a, const std::string& b) { return depth(a) > depth(b); });
  return paths;
}
