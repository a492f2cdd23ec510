// The install manifest PLOVAINST.CONF: what to install, where, with which mode.
#pragma once

#include <array>
#include <string>

inline constexpr std::size_t kItemSourceMax = 47;
inline constexpr std::size_t kItemDestinationMax = 255;
inline constexpr std::size_t kItemTableSize = 256;

struct InstallItem {
  std::string source;
  std::string destination;
  int mode = 0;
};

// What one line of the manifest says: an item, a line passed over, the end
// marker "@@NULL", or a source refused (kept in item.source for the report).
struct ManifestLine {
  enum Kind { Item, Skipped, End, SourceTooLong, SourceUnsafe };
  Kind kind = Skipped;
  InstallItem item;
};

// Reads one line (a part of at most 255 characters, its newline included):
// the source is the first word, the destination the second, the mode the
// octal number from the first "00" after the destination.
ManifestLine parseManifestLine(std::string line);

extern std::array<InstallItem, kItemTableSize> itemTable;
extern int itemCount;

// Reads <sourceDir>/etc/<manifestName>, else <sourceDir>/<manifestName>, into
// itemTable. Returns the number of items (0 when the manifest cannot be opened).
int getInfoData();
