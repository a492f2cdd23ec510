// The install manifest PLOVAINST.CONF: what to install, where, with which mode.
#pragma once

#include <array>
#include <string>
#include <vector>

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

// Whether reading the manifest is reported in the log. A de-installation
// reads it only to know the package's files, and reports nothing of it.
enum class ManifestReport { Logged, Quiet };

// Reads <sourceDir>/etc/<manifestName>, else <sourceDir>/<manifestName>, into
// itemTable. Returns the number of items (0 when the manifest cannot be
// opened). A line longer than one read of 255 characters is refused whole
// (logged), never taken as a second line.
int getInfoData(ManifestReport report = ManifestReport::Logged);

// The kinds of an item's destination, each with its own target rule.
enum class Destination {
  InstallDir,  // "." or "/": <installDir>/<source>
  PpdDir,      // "?": the package PPD directory
  Below,       // "./<dir>": <installDir>/<dir>, made as a directory
  Absolute,    // "/<dir>" (more than 2 characters): made as a directory
  Previous,    // anything else: where the previous item went
};
Destination destinationKind(const std::string& destination);

// Whether the copy loop copies an item's source at all: a source of two
// characters or fewer names no file of the package, nc excepted.
inline bool hasCopiedSource(const InstallItem& item) { return item.source.size() > 2 || item.source == "nc"; }

// The files a source names below dir (the working directory when dir is
// empty), as the shell's expansion of its pattern names them, each as dir
// (or nothing) followed by the matched path: none when nothing matches.
std::vector<std::string> expandSource(const std::string& dir, const std::string& source);
