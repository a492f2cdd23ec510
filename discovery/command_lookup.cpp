/*
 * Finds a program by trying fixed directories in order and taking the first path that exists. For
 * CUPS programs, the bin, sbin, etc and lib subdirectories below state's CUPS prefixes are
 * searched instead, when a bin prefix is set.
 */
#include "discovery/command_lookup.h"

#include <array>

#include "driver/foundation/file_system.h"
#include "driver/foundation/state.h"

namespace {

// Order decides ties: /usr/bin comes before /bin, so "sh" resolves to /usr/bin/sh.
constexpr std::array<const char*, 12> kSystemDirs = {
    "/usr/bin", "/usr/sbin", "/usr/ucb", "/bin",    "/sbin",           "/usr/bsd",
    "/etc",     "/usr/etc",  "/usr/lib", "/lib",    "/usr/local/bin", "/usr/freeware/bin"};

constexpr std::array<const char*, 4> kCupsSubdirs = {"bin", "sbin", "etc", "lib"};

}  // namespace

std::optional<std::string> findCommand(const std::string& name) {
  for (const char* dir : kSystemDirs) {
    std::string candidate = std::string(dir) + "/" + name;
    if (exists(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> findCupsCommand(const std::string& name) {
  // With no bin prefix, the result is exactly findCommand's, including none when nothing is found,
  // even if a base prefix is set.
  if (state.cupsBinDir.empty()) return findCommand(name);
  for (const std::string* prefix : {&state.cupsBinDir, &state.cupsBaseDir}) {
    if (prefix->empty()) continue;
    for (const char* sub : kCupsSubdirs) {
      std::string candidate = *prefix + "/" + sub + "/" + name;
      if (exists(candidate)) return candidate;
    }
  }
  // With a bin prefix set, a miss gives the bare name instead of none, and the system directories
  // are not tried.
  return name;
}
