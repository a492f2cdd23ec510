#include "discovery/checksum.h"

// The CUPS library, which setup needs anyway, computes the hash: no second
// cryptographic library for one function.
#include <cups/cups.h>

#include "driver/foundation/text_file.h"

namespace {

std::string withoutIgnoredLines(std::string_view text, IgnoredLine ignored) {
  std::string kept;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
    if (!ignored(line)) kept += line;
    text.remove_prefix(line.size());
  }
  return kept;
}

}  // namespace

std::string checksumOf(std::string_view text) {
  // The library takes no empty data; this is the SHA-256 of nothing.
  if (text.empty()) return "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
  unsigned char hash[32];
  char digits[2 * sizeof hash + 1];
  const ssize_t size = cupsHashData("sha2-256", text.data(), text.size(), hash, sizeof hash);
  if (size != sizeof hash) return {};
  return cupsHashString(hash, sizeof hash, digits, sizeof digits);
}

std::optional<std::string> fileChecksum(const std::string& path, IgnoredLine ignored) {
  const auto text = readWholeFile(path);
  if (!text) return std::nullopt;
  return checksumOf(ignored ? withoutIgnoredLines(*text, ignored) : *text);
}
