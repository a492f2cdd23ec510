// Helpers of the fuzz targets (the *_fuzz.cpp files beside the readers they
// drive): the input as text or as an open file, a log that goes nowhere, and
// the check that turns a broken rule into a finding.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "driver/foundation/state.h"
#include "driver/foundation/text_file.h"

namespace fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The input as a file open for reading, as the readers get their files.
inline File asFile(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return openFile("/dev/null", "r");
  return File(::fmemopen(const_cast<std::uint8_t*>(data), size, "r"));
}

// Report lines go to /dev/null: while no log is open they would fill stderr.
inline void silenceLog() {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  state.logFile = sink;
}

// A rule the reader broke: the fuzzer stops and keeps the input.
inline void require(bool holds, const char* rule) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", rule);
  std::abort();
}

}  // namespace fuzz
