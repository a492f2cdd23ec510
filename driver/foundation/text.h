// Small text rules that several readers share.
#pragma once

#include <string>

// Cuts trailing LF, CR and blank characters off text (the bytes 0x0A, 0x0D
// and 0x20 only; tabs stay).
inline void trimLineEnd(std::string& text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
}

// Whether a byte, read as a signed character, is not greater than the blank:
// blanks, tabs, control characters and every byte from 0x80 up. Such bytes
// separate the words of a manifest line and lead the value of USRDIR.
inline bool isSignedBlankOrBelow(char c) { return static_cast<signed char>(c) <= ' '; }

// The text after the last "/" of a path, or the whole path without one.
inline std::string lastComponent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The directory that holds what path names: the text before its last "/",
// "/" for an entry of the root, "." for a path without one.
inline std::string directoryPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}
