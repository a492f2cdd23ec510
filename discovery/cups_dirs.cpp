/*
 * Finds the CUPS data directory. Only the exact, case-sensitive key "datadir" is answered. The
 * candidate below the bin prefix comes first, then five fixed places, and the first path that
 * exists wins.
 */
#include "discovery/cups_dirs.h"

#include <array>
#include <vector>

#include "driver/foundation/file_system.h"
#include "driver/foundation/state.h"

std::optional<std::string> getCupsDir(const std::string& key) {
  if (key != "datadir") return std::nullopt;
  static constexpr std::array<const char*, 5> kFixed = {
      "/usr/share/cups", "/usr/local/share/cups", "/usr/local/cups", "/usr/cups", "/etc/share/cups"};
  std::vector<std::string> candidates;
  if (!state.cupsBinDir.empty()) candidates.push_back(state.cupsBinDir + "/share/cups");
  candidates.insert(candidates.end(), kFixed.begin(), kFixed.end());
  for (const std::string& candidate : candidates)
    if (exists(candidate)) return candidate;
  return std::nullopt;
}
