/*
 * Works out the installed CUPS version as a four-digit number such as 2410. probeCupsVersion first
 * sends a HEAD request to the local server on port 631 through a network client and reads the
 * Server: header. If that gives no positive value, cupsVersionFromFiles tries six sources in a
 * fixed order: cups-config output, printers.conf, the doc index, doc directory names, and the two
 * test pages. Raw digit strings become integers through versionDigits or versionFromServerLine and
 * are brought to four digits by scaleVersion. The process-wide state provides the source directory
 * that networkClient looks in.
 */
#include "discovery/cups_version.h"

#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <functional>

#include "discovery/command_lookup.h"
#include "discovery/shell.h"
#include "discovery/tmpfile.h"
#include "driver/foundation/file_system.h"
#include "driver/foundation/log.h"
#include "driver/foundation/package_paths.h"
#include "driver/foundation/state.h"
#include "driver/foundation/text.h"
#include "driver/foundation/text_file.h"

namespace {

// The HTTP probe's path buffers hold 80 bytes, its digit buffer 32; the file
// probes' digit buffer holds 24.
constexpr std::size_t kClientPathMax = 79;
constexpr std::size_t kServerDigitsMax = 31;
// More digits than this do not fit an int: such a text is refused.
constexpr std::size_t kFileDigitsMax = 9;

// A raw value and the text it is reported with.
struct Found {
  int value = 0;
  std::string text;
};

// The first part of a line in path for which `start` gives the position of
// the version decides; the parts after it are not read.
using StartOfDigits = std::function<std::optional<std::size_t>(const std::string&)>;
// A file that cannot be opened, or that has no matching part, gives none, so the caller moves on
// to the next source.
std::optional<Found> decideInFile(const std::string& path, const StartOfDigits& start) {
  File file = openFile(path, "r");
  if (!file) return std::nullopt;
  for (std::string part; readPart(file.get(), part);) {
    // The reported text is the whole part, while the value is read from the position the callback
    // returned. For example, "# Printer configuration file for CUPS v2.2.7" yields 227.
    if (auto at = start(part)) return Found{versionDigits(std::string_view(part).substr(*at)), part};
  }
  return std::nullopt;
}

// Position after `mark` followed (anywhere later) by `then`, past `then`.
std::optional<std::size_t> after(const std::string& part, std::string_view mark, std::string_view then) {
  const std::size_t at = part.find(mark);
  if (at == std::string::npos) return std::nullopt;
  // The search for then starts after mark, so a then that occurs before mark does not count.
  const std::size_t next = part.find(then, at + mark.size());
  if (next == std::string::npos) return std::nullopt;
  return next + then.size();
}

std::optional<Found> fromCupsConfig() {
  std::optional<std::string> tool;
  for (const char* path : {"/usr/bin/cups-config", "/usr/sbin/cups-config", "/sbin/cups-config"})
    if (exists(path)) {
      tool = path;
      break;
    }
  if (!tool) return std::nullopt;
  const std::string output = myTmpName("/tmp", "WOX");
  // The tool's output goes to a fresh temporary file, and only its first part is read.
  runShell(shellWord(*tool) + " --version > " + " " + shellWord(output));
  std::string line;
  if (File file = openFile(output, "r")) readPart(file.get(), line);
  ::unlink(output.c_str());
  // An unreadable output leaves line empty, giving 0, which the caller treats as no result.
  return Found{versionDigits(line), line};
}

std::optional<Found> fromPrintersConf() {
  return decideInFile("/etc/cups/printers.conf",
                      [](const std::string& part) { return after(part, "Printer configuration", " v"); });
}

std::optional<Found> fromDocIndex() {
  return decideInFile("/usr/share/cups/doc/index.html", [](const std::string& part) {
    auto at = after(part, "<TITLE>", "CUPS");
    while (at && *at < part.size() && part[*at] == ' ') ++*at;
    return at;
  });
}

std::optional<Found> fromDocDirectories() {
  // Only cups-1.0 through cups-1.5 are looked for. For example, cups-1.3 gives 1300, already four
  // digits, and cups-1.0 gives 1000 rather than the rejected 100.
  for (int n = 0; n <= 5; ++n) {
    const std::string dir = format("%s/cups-1.%d", "/usr/share/doc", n);
    if (exists(dir)) return Found{1000 + 100 * n, dir};
  }
  return std::nullopt;
}

std::string firstExisting(const char* preferred, const char* other) {
  // If preferred is missing, other is returned even if it does not exist either; decideInFile then
  // gives none.
  return exists(preferred) ? preferred : other;
}

std::optional<Found> fromPostScriptTestPage() {
  return decideInFile(firstExisting("/etc/cups/data/testprint.ps", "/usr/share/cups/data/testprint.ps"),
                      [](const std::string& part) { return after(part, "Printed Using CUPS", " v"); });
}

std::optional<Found> fromTextTestPage() {
  return decideInFile(firstExisting("/usr/share/cups/data/testprint", "/etc/cups/data/testprint"),
                      [](const std::string& part) -> std::optional<std::size_t> {
                        // Matching is done on a lower-cased copy of the same length, so positions
                        // found in it also index the original part.
                        std::string lower = part;
                        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                        std::size_t at = lower.find("produced by cups");
                        if (at == std::string::npos) return std::nullopt;
                        // 16 is the length of "produced by cups", which moves the position just
                        // past that phrase.
                        at += 16;
                        // Blanks, tabs and a "v" or "V" before the digits are skipped, so
                        // "Produced by CUPS v1.2" gives 12, which is later scaled to 1200.
                        while (at < part.size() && std::string_view(" \tvV").find(part[at]) != std::string_view::npos)
                          ++at;
                        return at;
                      });
}

}  // namespace

// Positive values are multiplied or divided by ten until they lie in 1000..9999. For example, 14
// becomes 1400 and 11012 becomes 1101. Zero and negative values come back unchanged.
int scaleVersion(int v) {
  if (v <= 0) return v;
  while (v <= 999) v *= 10;
  while (v > 9999) v /= 10;
  return v;
}

// Dots are skipped and the first other non-digit stops the scan, so "2.4.10" gives 2410 and
// "2.4b2" gives 24. Text that starts with a non-digit gives 0.
int versionDigits(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (c == '.') continue;
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    // A tenth digit makes the whole text give 0, so the value always fits strtol's result into an
    // int.
    if (digits.size() == kFileDigitsMax) return 0;
    digits += c;
  }
  return digits.empty() ? 0 : static_cast<int>(std::strtol(digits.c_str(), nullptr, 10));
}

std::optional<int> versionFromServerLine(std::string_view line) {
  const std::size_t cups = line.find("CUPS");
  // A line lacking either "Server:" or "CUPS" gives none. A matching line always gives a value,
  // even if that value is 0.
  if (line.find("Server:") == std::string_view::npos || cups == std::string_view::npos) return std::nullopt;
  std::size_t at = cups + 4;
  if (at < line.size() && line[at] == '/') ++at;
  std::string digits;
  // Digits and dots are collected right after "CUPS" or "CUPS/". A blank there stops the scan at
  // once, so "CUPS 1.2.12" gives 0.
  for (; at < line.size() && digits.size() < kServerDigitsMax; ++at) {
    const char c = line[at];
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') break;
    digits += c;
  }
  // strtod stops at a second dot, so "1.4.3" is read as 1.4 and becomes 140. Values of 100 or
  // more, such as "123", stay as they are.
  float x = static_cast<float>(std::strtod(digits.c_str(), nullptr));
  if (x < 10)
    x = x * 100;
  else if (x < 100)
    x = x * 10;
  // A number beyond what an int holds is no version.
  if (!(x < 2147483520.0f)) return 0;
  // A very long run of digits gives infinity, which fails the bound check above and yields 0.
  return static_cast<int>(x);
}

namespace {

// The package's network client runs as root: only when it and its directory
// are root's and no one else may change them. An install directory that an
// earlier version left world-writable could otherwise hold a client of
// anyone's making.
bool clientUsable(const std::string& client) {
  if (!exists(client)) return false;
  if (onlyRootCanChange(client) && onlyRootCanChange(directoryPart(client))) return true;
  // Only a client that exists but fails the ownership check is logged.
  logMsg(Msg::NetworkClientNotRoots, client);
  return false;
}

}  // namespace

// The order is: woxnc in the source directory, then the unpacked client, then "nc" from the system
// directories, and finally the bare "nc" for the shell to look up.
std::string networkClient() {
  if (!state.sourceDir.empty()) {
    const std::string own = state.sourceDir + "/woxnc";
    // A path that is too long is refused rather than cut, and it is logged only when the file is
    // there.
    if (own.size() > kClientPathMax) {
      if (exists(own)) logMsg(Msg::NetworkClientTooLong, state.sourceDir, static_cast<int>(kClientPathMax));
    } else if (clientUsable(own)) {
      return own;
    }
  }
  if (clientUsable(kUnpackedNetworkClient)) return kUnpackedNetworkClient;
  return findCommand("nc").value_or("nc");
}

int cupsVersionFromServer() {
  const std::string answer = myTmpName("/tmp", "WOX");
  const std::string client = networkClient();
  // The %c newline supplies the empty line that ends the request's headers, so the server answers
  // and closes the connection.
  runShell(format("#!/bin/sh\n%s localhost 631 >%s <<EOF\nHEAD / HTTP/1.1\nConnection: Close\n%c\nEOF\n",
                  shellWord(client), shellWord(answer), '\n'));
  int result = 0;
  if (File file = openFile(answer, "r")) {
    for (std::string part; readPart(file.get(), part);) {
      // The first CUPS Server: line ends the search, even when it yields 0, in which case
      // probeCupsVersion falls back to the files.
      if (auto value = versionFromServerLine(part)) {
        result = *value;
        break;
      }
    }
  }
  ::unlink(answer.c_str());
  return result;
}

int cupsVersionFromFiles() {
  struct Source {
    std::optional<Found> (*probe)();
    Msg line;
  };
  // The order matters: the first source that gives a usable value decides, and the later sources
  // are never run.
  static const std::array<Source, 6> kSources = {{
      {fromCupsConfig, Msg::CupsVersionFromTool},
      {fromPrintersConf, Msg::CupsVersionFromTool},
      {fromDocIndex, Msg::CupsVersionFromFile},
      {fromDocDirectories, Msg::CupsVersionFromFile},
      {fromPostScriptTestPage, Msg::CupsVersionFromFile},
      {fromTextTestPage, Msg::CupsVersionFromFile},
  }};
  for (const Source& source : kSources) {
    const auto found = source.probe();
    // 100 (1.0.0) and no digits at all are no result: the next source decides.
    if (!found || found->value == 100 || found->value <= 0) continue;
    const int version = scaleVersion(found->value);
    logMsg(source.line, version, found->text);
    return version;
  }
  // When every source fails, 1400 is logged together with the reset text and returned.
  logMsg(Msg::CupsVersionFromFile, 1400, text(Msg::CupsVersionReset));
  return 1400;
}

int probeCupsVersion() {
  const int raw = cupsVersionFromServer();
  if (raw <= 0) return cupsVersionFromFiles();
  // For example, a header of "CUPS/2.4" gives a raw 240, which becomes 2400.
  const int version = scaleVersion(raw);
  logMsg(Msg::CupsHeaderVersion, version);
  return version;
}
