#include "install/manifest.h"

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

// Stores one manifest line in the next row of itemTable, reporting a
// refusal. False when reading ends here.
bool storeItem(const std::string& path, const std::string& line) {
  const ManifestLine parsed = parseManifestLine(line);
  switch (parsed.kind) {
    case ManifestLine::End: return false;
    case ManifestLine::Skipped: return true;
    case ManifestLine::SourceTooLong:
      logMsg(Msg::SourceTooLong, parsed.item.source, static_cast<int>(kItemSourceMax));
      return true;
    case ManifestLine::SourceUnsafe: logMsg(Msg::SourceUnsafe, parsed.item.source); return true;
    case ManifestLine::Item: break;
  }
  if (itemCount == static_cast<int>(kItemTableSize)) {
    logMsg(Msg::ManifestFull, path, static_cast<int>(kItemTableSize), itemCount);
    return false;
  }
  const InstallItem& item = itemTable[static_cast<std::size_t>(itemCount++)] = parsed.item;
  if (state.debugLevel > 0 && item.mode > 0)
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

int getInfoData() {
  itemTable.fill(InstallItem{});
  itemCount = 0;
  std::string path;
  File manifest = openManifest(path);
  if (!manifest) {
    logMsg(Msg::CannotOpenManifest, path);
    return 0;
  }
  logMsg(Msg::ManifestOpened, path);
  std::string line;
  while (readPart(manifest.get(), line))
    if (!storeItem(path, line)) break;
  return itemCount;
}
