// Golden texts: the files of tests/golden, as setup must write them, with
// @NAME@ placeholders for what differs from run to run.
#pragma once

#include <fstream>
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
// directory p (its line left out when there is none), its date masked.
inline std::string expectedUninstallScript(const std::string& i, const std::string& p,
                                           const std::string& rm = "/bin/rm") {
  std::string script = goldenText("UNINSTALLPLOVA", {{"@INSTALLDIR@", i}, {"@PPDDIR@", p}, {"@RM@", rm}});
  const std::string noPpdDir = "delDir /ppd\n";
  if (p.empty()) script.erase(script.find(noPpdDir), noPpdDir.size());
  return script;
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
