// The stand-alone uninstall script <installDir>/etc/UNINSTALLPLOVA.
#pragma once

#include <string>

#include "install/manifest_paths.h"

// Writes the script (mode 0755, owner userId/groupId): it asks, default no,
// and on yes removes the package's files below installDir (the fixed ones
// and those the manifest installed), the filter link, the package's own
// trees and the package PPD directory's ppd tree; then the directories the
// package shares with other files, and installDir itself, each only when
// nothing else is left in it.
void writeUninstallScript(const std::string& packagePpdDir, const ManifestPaths& manifest);
