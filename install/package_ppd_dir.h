// Making the package's PPD directory. Which directory it is, the PPD
// locations decide; it is made here alone, never with its parents.
#pragma once

#include <string>

#include "install/fs_helpers.h"

inline constexpr unsigned kPackagePpdDirMode = kDirectoryMode;

// Makes dir (not its parents) with exactly mode; reports nothing.
DirMade makePackagePpdDir(const std::string& dir, unsigned mode = kPackagePpdDirMode);

// The copy loop's step for the PPD directory: makes packagePpdDir when it is
// missing; when that fails, falls back to <ppdDir>/kwo (made when missing).
// Returns the directory that then receives the package's PPD files; logs
// each step.
std::string preparePackagePpdDir(const std::string& packagePpdDir, const std::string& ppdDir);
