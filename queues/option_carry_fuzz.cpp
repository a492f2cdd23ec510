// A whole new PPD file through processNewPPD, with a few collected defaults:
// only default lines inside option blocks change, every other line comes out
// byte for byte. Each read of the file (at most 255 characters) also goes
// through parseDefaultLine on its own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "queues/option_carry.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

void checkDefaultLine(const std::string& line) {
  std::string value = "unset";
  const auto name = parseDefaultLine(line, value);
  if (!name) {
    fuzz::require(value == "unset", "no default line, no value");
    fuzz::require(!contains(line, "*Default") || contains(line, "*DefaultColorSep"), "a default line is seen");
    return;
  }
  fuzz::require(contains(line, "*Default") && !contains(line, "*DefaultColorSep"), "only a default line");
  fuzz::require((*name)[0] == '*' && name->find_first_of(" :", 1) == std::string::npos, "the name is one word");
  fuzz::require(value.find_first_of(" \r\n") == std::string::npos, "the value is one word");
  fuzz::require(contains(line, value), "the value stands in the line");
}

// The defaults a queue might carry over: one with a choice the new PPD may
// not name, one with an empty choice (the line keeps its own value).
struct CollectedDefaults {
  OptList head{};
  CollectedDefaults() {
    initOptList(&head);
    for (auto [keyword, choice] : {std::pair{"PageSize", "A4"}, {"Resolution", "1200dpi"}, {"InputSlot", ""}}) {
      auto* entry = new OptList{};
      entry->keyword = keyword;
      entry->choice = choice;
      addOptList(&head, entry);
    }
  }
  ~CollectedDefaults() { freeOptList(&head); }
};

std::string rewrite(const std::uint8_t* data, std::size_t size) {
  static CollectedDefaults defaults;
  char* buffer = nullptr;
  std::size_t length = 0;
  std::FILE* out = ::open_memstream(&buffer, &length);
  File in = fuzz::asFile(data, size);
  processNewPPD(in.get(), out, &defaults.head, 3);
  std::fclose(out);
  std::string written(buffer, length);
  std::free(buffer);
  return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::silenceLog();
  const std::string written = rewrite(data, size);

  // Walks the input's lines (of any length) beside what came out, keeping
  // the block state: a line with "*OpenUI" opens a block, the next line with
  // "*CloseUI" closes it.
  const std::string_view input = fuzz::text(data, size);
  bool inside = false;
  std::size_t at = 0;
  for (std::size_t start = 0; start < input.size();) {
    const std::size_t end = std::min(input.find('\n', start), input.size() - 1) + 1;
    const std::string_view line = input.substr(start, end - start);
    start = end;
    inside = inside ? !contains(line, "*CloseUI") : contains(line, "*OpenUI");
    const bool replaced = inside && contains(line, "*Default") && !contains(line, "*DefaultColorSep");
    if (!replaced) {
      fuzz::require(written.compare(at, line.size(), line) == 0, "every other line comes out byte for byte");
      at += line.size();
      continue;
    }
    const std::size_t lineEnd = written.find('\n', at);
    fuzz::require(lineEnd != std::string::npos, "a default line is replaced by one line");
    at = lineEnd + 1;
  }
  fuzz::require(at == written.size(), "nothing else is written");

  File parts = fuzz::asFile(data, size);
  for (std::string part; readPart(parts.get(), part);) checkDefaultLine(part);
  return 0;
}
