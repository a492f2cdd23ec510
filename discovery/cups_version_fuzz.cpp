// The CUPS version as the server's answer and the installed files give it:
// the Server: header line and the version digits, scaled to four digits.
#include <cstddef>
#include <cstdint>

#include "discovery/cups_version.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void checkScaled(int raw) {
  if (raw <= 0) return;
  const int version = scaleVersion(raw);
  fuzz::require(version >= 1000 && version <= 9999, "a version has four digits");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  File answer = fuzz::asFile(data, size);
  for (std::string line; readPart(answer.get(), line);) {
    if (const auto raw = versionFromServerLine(line)) {
      fuzz::require(*raw >= 0, "the header gives no negative version");
      fuzz::require(line.find("Server:") != std::string::npos && line.find("CUPS") != std::string::npos,
                    "only a CUPS Server: line gives a version");
      checkScaled(*raw);
    }
    const int digits = versionDigits(line);
    fuzz::require(digits >= 0, "digits give no negative version");
    checkScaled(digits);
  }
  return 0;
}
