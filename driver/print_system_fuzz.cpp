// What the scheduler probe reads: lines of the process listing, whose cupsd
// command gives the CUPS prefix, and CUPS's start-up script.
#include <cstddef>
#include <cstdint>

#include "driver/print_system.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// A shorter text fails, since substr then returns all of it, which differs from start in length.
bool startsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// The prefix is the command's own start, cut right before its cupsd.
void checkListingLine(const std::string& line) {
  const auto prefix = cupsPrefixFromDaemon(line);
  if (!prefix) return;
  // One leading blank is dropped, as cupsPrefixFromDaemon skips one: " /usr/sbin/cupsd" is
  // compared as "/usr/sbin/cupsd" against the prefix "/usr".
  std::string_view command = line;
  if (startsWith(command, " ")) command.remove_prefix(1);
  fuzz::require(startsWith(command, *prefix), "the prefix starts the command");
  fuzz::require(prefix->empty() || (*prefix)[0] == '/', "the prefix is an absolute path");
  const std::string_view rest = command.substr(prefix->size());
  fuzz::require(startsWith(rest, "/sbin/cupsd") || startsWith(rest, "/bin/cupsd"), "cupsd follows the prefix");
}

void checkInitScript(const std::uint8_t* data, std::size_t size) {
  File script = fuzz::asFile(data, size);
  std::string prefix, execPrefix;
  const bool found = prefixesFromInitScript(script.get(), prefix, execPrefix);
  // Both values start empty, so a false result must leave them that way.
  fuzz::require(found || (prefix.empty() && execPrefix.empty()), "nothing found, nothing set");
  // Each value comes from one read part of one line, so it must be shorter than kLinePartMax, hold
  // no newline, and occur verbatim in the input.
  for (const std::string* value : {&prefix, &execPrefix}) {
    fuzz::require(value->size() < kLinePartMax, "a value comes from one part");
    fuzz::require(value->find('\n') == std::string::npos, "a value ends before its newline");
    fuzz::require(fuzz::text(data, size).find(*value) != std::string_view::npos, "a value stands in the script");
  }
}

}  // namespace

// The same bytes are checked twice: first split by readPart as a process listing, then read whole
// as a start-up script.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  File listing = fuzz::asFile(data, size);
  for (std::string part; readPart(listing.get(), part);) checkListingLine(part);
  checkInitScript(data, size);
  return 0;
}
