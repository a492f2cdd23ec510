// Lines of the install manifest, read in parts as getInfoData reads them.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "driver/foundation/text.h"
#include "install/manifest.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// True only for a non-empty text in which isSignedBlankOrBelow holds for no character.
bool isWord(const std::string& text) {
  for (char c : text)
    if (isSignedBlankOrBelow(c)) return false;
  return !text.empty();
}

// What reaches the copy command unquoted: file-name and pattern characters,
// never an option.
bool isSafeForCp(const std::string& source) {
  // A leading '-' is refused so the source cannot be read as an option of cp. The allowed set
  // holds no blank, quote, ';', '|', '$' or parenthesis.
  return source[0] != '-' &&
         source.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                  "_@%+=:,./-*?[]") == std::string::npos;
}

// Checks the properties that must hold for each kind the parser returns; Skipped and End carry
// nothing to check.
void checkLine(const std::string& line) {
  const ManifestLine parsed = parseManifestLine(line);
  const InstallItem& item = parsed.item;
  switch (parsed.kind) {
    case ManifestLine::Item:
      // rfind with position 0 is a starts-with test.
      fuzz::require(line.rfind(item.source, 0) == 0, "the source is where the line starts");
      fuzz::require(isWord(item.source) && item.source.size() <= kItemSourceMax, "the source is one short word");
      fuzz::require(isSafeForCp(item.source), "the source is safe unquoted");
      fuzz::require(item.destination.empty() || isWord(item.destination), "the destination is one word");
      fuzz::require(item.destination.size() <= kItemDestinationMax, "the destination fits its buffer");
      // A nonzero mode is accepted only when the line also gave a destination.
      fuzz::require(item.mode >= 0 && (item.mode == 0 || !item.destination.empty()),
                    "a mode comes only after a destination");
      fuzz::require(line.find("@@NULL") == std::string::npos, "the end marker ends the reading");
      break;
    case ManifestLine::SourceTooLong:
      fuzz::require(item.source.size() > kItemSourceMax, "only a long source is too long");
      break;
    case ManifestLine::SourceUnsafe:
      fuzz::require(!isSafeForCp(item.source), "only an unsafe source is refused as such");
      break;
    case ManifestLine::Skipped:
    case ManifestLine::End:
      break;
  }
}

}  // namespace

// The fuzz input is read part by part with readPart, the reader the manifest uses, and each part
// is checked on its own.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  File manifest = fuzz::asFile(data, size);
  for (std::string line; readPart(manifest.get(), line);) checkLine(line);
  return 0;
}
