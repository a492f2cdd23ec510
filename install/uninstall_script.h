// The stand-alone uninstall script <installDir>/etc/UNINSTALLPLOVA.
#pragma once

#include <string>
#include <string_view>

// The script's third line names the date it was written: the one line that
// differs between two runs that write the same script.
inline constexpr std::string_view kScriptDateLine = "# De-installation script of Plova 3.0 dated: ";
inline bool isScriptDateLine(std::string_view line) { return line.starts_with(kScriptDateLine); }

#include "install/manifest_paths.h"

// Writes the script (mode 0755, owner userId/groupId): it asks, default no,
// and on yes removes the package's files below installDir (the fixed ones
// and those the manifest installed), the filter link, the package's own
// trees and the package PPD directory's ppd tree; then the directories the
// package shares with other files, and installDir itself, each only when
// nothing else is left in it.
void writeUninstallScript(const std::string& packagePpdDir, const ManifestPaths& manifest);
