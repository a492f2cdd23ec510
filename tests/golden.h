// Golden texts: the files of tests/golden, as setup must write them, with
// @NAME@ placeholders for what differs from run to run.
#pragma once

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

inline std::string goldenText(const std::string& name,
                              const std::vector<std::pair<std::string, std::string>>& values) {
  std::ifstream in(std::string(SOURCE_ROOT) + "/tests/golden/" + name, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  for (const auto& [placeholder, value] : values)
    for (std::size_t at; (at = text.find(placeholder)) != std::string::npos;) text.replace(at, placeholder.size(), value);
  return text;
}

// A fresh information file for an installation in dir.
inline std::string expectedInfoFile(const std::string& dir) {
  return goldenText("plovaInfo4.0", {{"@INSTALLDIR@", dir}});
}

// The uninstall script for an installation in i with the package PPD
// directory p (its line left out when there is none), its date masked: the
// files the manifest installed besides the fixed ones, and the directories
// removed only when empty (deepest first; etc and bin when none are given).
inline std::string expectedUninstallScript(const std::string& i, const std::string& p,
                                           const std::string& rm = "/bin/rm",
                                           const std::vector<std::string>& manifestFiles = {},
                                           std::vector<std::string> emptyDirs = {}) {
  if (emptyDirs.empty()) emptyDirs = {i + "/etc", i + "/bin"};
  std::string files, dirs;
  for (const std::string& f : manifestFiles) files += "delFile " + f + "\n";
  for (const std::string& d : emptyDirs) dirs += "delEmptyDir " + d + "\n";
  std::string script = goldenText("UNINSTALLPLOVA", {{"@MANIFESTFILES@", files},
                                                     {"@EMPTYDIRS@", dirs},
                                                     {"@INSTALLDIR@", i},
                                                     {"@PPDDIR@", p},
                                                     {"@RM@", rm}});
  const std::string noPpdDir = "delDir /ppd\n";
  if (p.empty()) script.erase(script.find(noPpdDir), noPpdDir.size());
  return script;
}

// The files that the package's manifest (package/etc/PLOVAINST.CONF) installs
// into dir besides the fixed ones, in its order, for the package tree the
// build laid out (BUILD_ROOT/kwo): README, every program of bin/, the
// policy module, every manual page.
inline std::vector<std::string> packageManifestFiles(const std::string& dir) {
  const auto names = [](const std::string& sub) {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(BUILD_ROOT) + "/kwo/" + sub))
      found.insert(entry.path().filename().string());
    return found;
  };
  std::vector<std::string> files = {dir + "/README"};
  for (const std::string& program : names("bin"))
    if (program != "setup" && program != "woxgsfilter") files.push_back(dir + "/bin/" + program);
  files.push_back(dir + "/etc/plova.pp");
  for (const std::string& page : names("man/man8")) files.push_back(dir + "/man/man8/" + page);
  return files;
}

// The uninstall script of an installation of the package as built.
inline std::string expectedPackageUninstallScript(const std::string& i, const std::string& p, const std::string& rm) {
  return expectedUninstallScript(i, p, rm, packageManifestFiles(i),
                                 {i + "/man/man8", i + "/etc", i + "/bin", i + "/man"});
}

// The script with the date of its line 3 masked as @DATE@.
inline std::string withDateMasked(const std::string& script) {
  const std::string dated = "# De-installation script of Plova 3.0 dated: ";
  const std::size_t at = script.find(dated);
  if (at == std::string::npos) return script;
  const std::size_t start = at + dated.size();
  const std::size_t end = script.find('\n', start);
  return script.substr(0, start) + "@DATE@" + script.substr(end);
}
