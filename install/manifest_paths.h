// What the manifest installs below the install directory, as the copy loop
// places its items: setup -d and the uninstall script remove these files
// besides the package's fixed ones, and the directories the items made once
// nothing else is left in them.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "install/manifest.h"

struct ManifestPaths {
  // The files the items copy, in manifest order, each once, without the
  // package's fixed files (driver/foundation/package_paths.h).
  std::vector<std::string> files;
  // The directories the items make, and the fixed ones that other files may
  // share (etc, bin): removed only when nothing is left in them, so each
  // once and deepest first.
  std::vector<std::string> directoriesWhenEmpty;
};

// The paths strictly below installDir that items install, their sources
// expanded among the package's files in sourceDir. Items for the package
// PPD directory, and targets outside installDir (or reaching out of it
// through ".."), are left out.
ManifestPaths manifestPaths(std::span<const InstallItem> items, const std::string& installDir,
                            const std::string& sourceDir);
