#include "install/manifest.h"

#include <glob.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/foundation/log.h"
#include "driver/foundation/state.h"
#include "driver/foundation/text.h"
#include "driver/foundation/text_file.h"

std::array<InstallItem, kItemTableSize> itemTable;
int itemCount = 0;

namespace {

// End of the run of characters above the blank that starts at `at`.
std::size_t wordEnd(const std::string& line, std::size_t at) {
  while (at < line.size() && !isSignedBlankOrBelow(line[at])) ++at;
  return at;
}

// Sources go unquoted into the copy command so that patterns expand there:
// besides the characters of file names only the pattern characters pass,
// and no source may pass for an option of cp.
bool isSafeSource(const std::string& source) {
  if (source[0] == '-') return false;
  for (char c : source) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       std::strchr("_@%+=:,./-*?[]", c) != nullptr;
    if (!plain) return false;
  }
  return true;
}

// The mode is found by its "00" anywhere after the destination and read as
// octal from there; a value of 0 (or one that is no mode at all) gives 0755.
int modeAfter(const std::string& line, std::size_t from) {
  const std::size_t zeros = line.find("00", from);
  if (zeros == std::string::npos) return 0;
  const std::string digits = line.substr(zeros, wordEnd(line, zeros) - zeros);
  const long value = std::strtol(digits.c_str(), nullptr, 8);
  return value <= 0 || value > INT_MAX ? 0755 : static_cast<int>(value);
}

File openManifest(std::string& path) {
  path = format("%s/etc/%s", state.sourceDir, state.manifestName);
  if (File file = openFile(path, "r")) return file;
  path = format("%s/%s", state.sourceDir, state.manifestName);
  return openFile(path, "r");
}

// Reads the rest of a line whose first part filled a whole read. True when
// it holds more than the line's end (CR, blanks): the line is then longer
// than one part.
bool restOfLineHoldsMore(std::FILE* file) {
  bool more = false;
  for (int c; (c = std::fgetc(file)) != EOF && c != '\n';) more = more || (c != '\r' && c != ' ');
  return more;
}

// Stores one manifest line in the next row of itemTable, reporting a
// refusal when the reading is logged. A line longer than one part is refused
// whole: cut, its rest would become an item of its own, and its first part
// would miss what followed. False when reading ends here.
bool storeItem(const std::string& path, const std::string& line, bool tooLong, ManifestReport report) {
  const auto note = [report](Msg m, const auto&... args) {
    if (report == ManifestReport::Logged) logMsg(m, args...);
  };
  const ManifestLine parsed = parseManifestLine(line);
  switch (parsed.kind) {
    case ManifestLine::End: return false;
    case ManifestLine::Skipped: return true;
    case ManifestLine::SourceTooLong:
      if (tooLong) break;
      note(Msg::SourceTooLong, parsed.item.source, static_cast<int>(kItemSourceMax));
      return true;
    case ManifestLine::SourceUnsafe:
      if (tooLong) break;
      note(Msg::SourceUnsafe, parsed.item.source);
      return true;
    case ManifestLine::Item: break;
  }
  if (tooLong) {
    note(Msg::ManifestLineTooLong, parsed.item.source, kLinePartMax);
    return true;
  }
  if (itemCount == static_cast<int>(kItemTableSize)) {
    note(Msg::ManifestFull, path, static_cast<int>(kItemTableSize), itemCount);
    return false;
  }
  const InstallItem& item = itemTable[static_cast<std::size_t>(itemCount++)] = parsed.item;
  if (report == ManifestReport::Logged && state.debugLevel > 0 && item.mode > 0)
    std::fputs(format(text(Msg::ManifestTraceItem), item.source, item.destination, item.mode).c_str(), stderr);
  return true;
}

}  // namespace

ManifestLine parseManifestLine(std::string line) {
  ManifestLine parsed;
  if (line.find("@@NULL") != std::string::npos) {
    parsed.kind = ManifestLine::End;
    return parsed;
  }
  if (line.empty() || line[0] == '#' || line[0] == '\n') return parsed;
  trimLineEnd(line);
  const std::size_t sourceEnd = wordEnd(line, 0);
  if (sourceEnd == 0) return parsed;
  InstallItem& item = parsed.item;
  item.source = line.substr(0, sourceEnd);
  if (item.source.size() > kItemSourceMax) {
    parsed.kind = ManifestLine::SourceTooLong;
    return parsed;
  }
  if (!isSafeSource(item.source)) {
    parsed.kind = ManifestLine::SourceUnsafe;
    return parsed;
  }
  parsed.kind = ManifestLine::Item;
  std::size_t at = sourceEnd;
  while (at < line.size() && isSignedBlankOrBelow(line[at])) ++at;
  const std::size_t destinationEnd = wordEnd(line, at);
  if (destinationEnd == at) return parsed;
  item.destination = line.substr(at, destinationEnd - at);
  item.mode = modeAfter(line, destinationEnd);
  return parsed;
}

int getInfoData(ManifestReport report) {
  itemTable.fill(InstallItem{});
  itemCount = 0;
  std::string path;
  File manifest = openManifest(path);
  if (!manifest) {
    if (report == ManifestReport::Logged) logMsg(Msg::CannotOpenManifest, path);
    return 0;
  }
  if (report == ManifestReport::Logged) logMsg(Msg::ManifestOpened, path);
  std::string line;
  while (readPart(manifest.get(), line)) {
    const bool full = static_cast<int>(line.size()) == kLinePartMax && line.back() != '\n';
    const bool tooLong = full && restOfLineHoldsMore(manifest.get());
    if (!storeItem(path, line, tooLong, report)) break;
  }
  return itemCount;
}

Destination destinationKind(const std::string& d) {
  if (d == "." || d == "/") return Destination::InstallDir;
  if (d == "?") return Destination::PpdDir;
  if (d.size() > 2 && d.compare(0, 2, "./") == 0) return Destination::Below;
  if (d.size() > 2 && d[0] == '/') return Destination::Absolute;
  return Destination::Previous;
}

std::vector<std::string> expandSource(const std::string& dir, const std::string& source) {
  // The directory is taken literally: its own pattern characters are escaped.
  std::string pattern;
  for (char c : dir) {
    if (std::strchr("*?[\\", c) != nullptr) pattern += '\\';
    pattern += c;
  }
  if (!dir.empty()) pattern += '/';
  pattern += source;
  std::vector<std::string> names;
  glob_t found{};
  if (::glob(pattern.c_str(), 0, nullptr, &found) == 0)
    for (std::size_t i = 0; i < found.gl_pathc; ++i) names.emplace_back(found.gl_pathv[i]);
  ::globfree(&found);
  return names;
}
