/*
 * Reads PPD files through the CUPS library. CupsTextFile wraps a library file handle for reading
 * line by line, and readPpdOptions walks the parsed groups into PpdOption records. PpdOptionsCache
 * keys results by the SHA-256 of a file's bytes. options() parses each content once, keeps its
 * options packed into one string, and unpacks a fresh vector on every call. opens() first reuses
 * what options_ already knows and otherwise keeps only a yes/no answer in opens_; a file whose
 * bytes give no key bypasses both maps and is parsed every time.
 */
#include "queues/ppd_file.h"

#include "driver/foundation/text_file.h"

// The PPD functions are deprecated in the library but are what reads a PPD
// file's options; the warning is silenced only around them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/cups.h>
#include <cups/file.h>
#include <cups/ppd.h>

struct CupsTextFile::Impl {
  cups_file_t* file;
};

CupsTextFile::CupsTextFile(const std::string& path) {
  // When the open fails, file_ stays null, and isOpen, readLine and the destructor each test for
  // that.
  if (cups_file_t* f = cupsFileOpen(path.c_str(), "r")) file_ = new Impl{f};
}

CupsTextFile::~CupsTextFile() {
  if (file_ == nullptr) return;
  cupsFileClose(file_->file);
  delete file_;
}

bool CupsTextFile::readLine(std::string& line) {
  char buffer[256];
  // The 256-byte buffer leaves room for 255 characters and the terminator, so at most 255
  // characters of a line come back from one call.
  if (file_ == nullptr || cupsFileGets(file_->file, buffer, sizeof buffer) == nullptr) return false;
  line = buffer;
  return true;
}

namespace {

struct PpdCloser {
  // unique_ptr calls its deleter only for a non-null pointer, so ppdClose is never handed null.
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};

// Depth first: a group's own options come before any of its sub-groups. topLevelOnly matters only
// at the outermost call, because the recursion passes false and so takes nested sub-groups whole.
void collectGroup(const ppd_group_t& group, bool topLevelOnly, std::vector<PpdOption>& out) {
  for (int o = 0; o < group.num_options; ++o) {
    const ppd_option_t& option = group.options[o];
    PpdOption entry{option.keyword, option.defchoice, {}};
    for (int c = 0; c < option.num_choices; ++c) entry.choices.emplace_back(option.choices[c].choice);
    out.push_back(std::move(entry));
  }
  if (topLevelOnly) return;
  for (int s = 0; s < group.num_subgroups; ++s) collectGroup(group.subgroups[s], false, out);
}

}  // namespace

std::optional<std::vector<PpdOption>> readPpdOptions(const std::string& path, bool topLevelOnly) {
  // The deleter closes the parsed file on every return path, including the early one below.
  std::unique_ptr<ppd_file_t, PpdCloser> ppd(ppdOpenFile(path.c_str()));
  if (!ppd) return std::nullopt;
  std::vector<PpdOption> options;
  for (int g = 0; g < ppd->num_groups; ++g) collectGroup(ppd->groups[g], topLevelOnly, options);
  return options;
}
#pragma GCC diagnostic pop

namespace {

// Options packed into one text: each option's keyword, default choice and
// choices, each ended by '\0', the option ended by '\n' (no keyword or
// choice of a PPD file holds either).
std::string packed(const std::vector<PpdOption>& options) {
  std::string text;
  for (const PpdOption& option : options) {
    text.append(option.keyword).push_back('\0');
    text.append(option.defaultChoice).push_back('\0');
    for (const std::string& choice : option.choices) text.append(choice).push_back('\0');
    text.push_back('\n');
  }
  // The text stays in the cache as long as the map lives, so spare capacity is given back.
  text.shrink_to_fit();
  return text;
}

std::vector<PpdOption> unpacked(std::string_view text) {
  std::vector<PpdOption> options;
  // Trace: {"K","D",{"a","b"}} packs as "K\0D\0a\0b\0\n". end is 8, and the fields K, D, a, b are
  // each removed with their '\0'. An empty field still yields an entry, so "\0\0\n" gives two
  // empty fields.
  for (std::size_t end; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1)) {
    std::vector<std::string> fields;
    for (std::string_view rest = text.substr(0, end); !rest.empty(); rest.remove_prefix(fields.back().size() + 1))
      fields.emplace_back(rest.substr(0, rest.find('\0')));
    // Packing always writes the keyword and the default, so fields holds at least two entries.
    options.push_back(PpdOption{fields[0], fields[1], {fields.begin() + 2, fields.end()}});
  }
  return options;
}

}  // namespace

// None when the file's bytes cannot be taken (or are none: the library
// hashes no empty data).
std::optional<PpdOptionsCache::Key> PpdOptionsCache::keyOf(const std::string& path) {
  const auto bytes = readWholeFile(path);
  Key key;
  // Only a result of exactly 32 bytes is a key. Any other return, including a negative error,
  // gives none.
  if (!bytes || cupsHashData("sha2-256", bytes->data(), bytes->size(), key.data(), key.size()) !=
                    static_cast<ssize_t>(key.size()))
    return std::nullopt;
  return key;
}

std::optional<std::vector<PpdOption>> PpdOptionsCache::options(const std::string& path) {
  const auto key = keyOf(path);
  // Without a key nothing is stored: the library parses the file again on each call.
  if (!key) return readPpdOptions(path, /*topLevelOnly=*/false);
  auto known = options_.find(*key);
  if (known == options_.end()) {
    const auto read = readPpdOptions(path, /*topLevelOnly=*/false);
    // A failed parse is also stored, as none, so an unreadable content is not parsed again either.
    known = options_.emplace(*key, read ? std::optional(packed(*read)) : std::nullopt).first;
  }
  if (!known->second) return std::nullopt;
  return unpacked(*known->second);
}

bool PpdOptionsCache::opens(const std::string& path) {
  const auto key = keyOf(path);
  if (!key) return readPpdOptions(path, /*topLevelOnly=*/false).has_value();
  // An answer already held in options_ comes first, so a content read through options() never gets
  // an entry in opens_.
  if (const auto read = options_.find(*key); read != options_.end()) return read->second.has_value();
  auto known = opens_.find(*key);
  // Only the bool is kept here, not the options that were parsed to get it.
  if (known == opens_.end())
    known = opens_.emplace(*key, readPpdOptions(path, /*topLevelOnly=*/false).has_value()).first;
  return known->second;
}
