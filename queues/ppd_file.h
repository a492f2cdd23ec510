// The one place that uses the CUPS library: reading PPD files (plain or
// gzip-compressed) line by line, and the options of a PPD file as the
// library's PPD parser sees them.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A PPD file opened for reading through the library's file functions, which
// read gzip-compressed files as plain text.
class CupsTextFile {
 public:
  explicit CupsTextFile(const std::string& path);
  ~CupsTextFile();
  CupsTextFile(const CupsTextFile&) = delete;
  CupsTextFile& operator=(const CupsTextFile&) = delete;

  bool isOpen() const { return file_ != nullptr; }
  // The next line, at most 255 characters, its line end removed; false at
  // end of file or on a read error.
  bool readLine(std::string& line);

 private:
  struct Impl;
  Impl* file_ = nullptr;
};

struct PpdOption {
  std::string keyword;        // without its '*'
  std::string defaultChoice;  // what the file's *Default<keyword> line names
  std::vector<std::string> choices;
};

// The options of the PPD file in file order, or none when the library
// cannot open it as a PPD file. With topLevelOnly, options of sub-groups are
// left out.
std::optional<std::vector<PpdOption>> readPpdOptions(const std::string& path, bool topLevelOnly);

// The options of PPD files read once per distinct content: the update reads
// a copy of the package's PPD file for every queue on its model, and queues
// of one model with the same defaults are given new PPD files of the same
// bytes. What the library makes of a file depends on its bytes alone, so a
// file whose bytes were read before gets what they gave. A file whose bytes
// cannot be taken (no regular file) is read by the library every time.
class PpdOptionsCache {
 public:
  // readPpdOptions(path, false) of the file's content.
  std::optional<std::vector<PpdOption>> options(const std::string& path);
  // Whether the library opens the file as a PPD file; only the answer is
  // kept, so asking for many distinct files keeps little.
  bool opens(const std::string& path);

 private:
  // A content's SHA-256.
  using Key = std::array<unsigned char, 32>;
  static std::optional<Key> keyOf(const std::string& path);
  // Per content: its options packed into one text (a cache for hundreds of
  // package PPD files lives beside the account of thousands of queues), or
  // none when the library cannot open it.
  std::map<Key, std::optional<std::string>> options_;
  std::map<Key, bool> opens_;
};
