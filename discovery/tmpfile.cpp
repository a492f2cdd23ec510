/*
 * Makes files with unique names. makeStemp hands a template to mkstemp, closes the descriptor it
 * gets and returns the name it was given. createExclusive makes a file only where nothing stood
 * before. exclusiveTmpFile tries the wanted name first and falls back to that name with six
 * characters from mkstemp after it.
 */
#include "discovery/tmpfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "driver/foundation/format.h"

static std::optional<std::string> makeStemp(const std::string& templ) {
  // mkstemp rewrites the trailing X's in place, so it needs a writable, null-terminated copy of
  // the template.
  std::vector<char> name(templ.begin(), templ.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return std::nullopt;
  ::close(fd);
  return std::string(name.data());
}

std::string myTmpName(const std::string& dir, const char* prefix) {
  std::string base = dir;
  if (!base.empty() && base.back() == '/') base.pop_back();
  // mkstemp replaces only the last six X's, so every name begins "WOX" followed by six characters
  // of its own.
  const auto made = makeStemp(base + "/WOXXXXXXX");
  if (!made) {
    std::fputs(format("myTmpName(%s,%s) Failed!\n", base, prefix ? prefix : "WOX").c_str(), stderr);
    std::exit(-1);
  }
  return base + made->substr(made->rfind('/'));
}

bool createExclusive(const std::string& path) {
  // O_EXCL with O_NOFOLLOW fails when anything stands at path, a dangling link included, so an
  // existing entry is never opened or followed.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::optional<std::string> exclusiveTmpFile(const std::string& wanted) {
  if (createExclusive(wanted)) return wanted;
  // Same directory and stem, six characters of mkstemp's own after it.
  return makeStemp(wanted + "XXXXXX");
}
