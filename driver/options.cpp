/*
 * Parses setup's arguments in two getopt passes over the same argv, each rewinding getopt
 * afterwards. The first pass takes the mode flags, shows usage, and ends the run on an overlong
 * program path or an overlong -i or -u argument. The second pass takes the values that later steps
 * use, without reporting unknown options again. findSourceDir turns the program path into the
 * source directory.
 */
#include "driver/options.h"

#include <getopt.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/foundation/log.h"
#include "driver/foundation/state.h"

namespace {

constexpr const char* kOptionString = "df:hi:m:q:u:w:S:D:Z:";

// strtol with base 10 skips leading blanks, stops at the first non-digit and gives 0 when there
// are no digits.
int number(const char* text) { return static_cast<int>(std::strtol(text, nullptr, 10)); }

[[noreturn]] void refuseTooLong(const char* what) {
  std::fputs(format(text(Msg::TooLong), what, static_cast<int>(kTextMax)).c_str(), stderr);
  std::exit(0);
}

// Rewinds getopt so the next pass starts again at the first argument.
void rewindOptions() { optind = 0; }

}  // namespace

void firstOptionPass(int argc, char** argv) {
  if (argc > 0 && argv[0] && std::strlen(argv[0]) > kTextMax) refuseTooLong("program path");
  for (int c; (c = getopt(argc, argv, kOptionString)) != -1;) {
    switch (c) {
      case 'd': state.deinstallMode = 1; break;
      case 'f': state.allowAnyDir = number(optarg); break;
      // showUsage exits, so this case never falls into the next.
      case 'h': showUsage();
      case 'S': state.selinuxMode = number(optarg); break;
      case 'i':
        if (std::strlen(optarg) > kTextMax) refuseTooLong("argument of -i");
        break;
      case 'u':
        if (std::strlen(optarg) > kTextMax) refuseTooLong("argument of -u");
        break;
      default: break;
    }
  }
  // Without this rewind the second pass would find getopt already at the end and take no option.
  rewindOptions();
}

void secondOptionPass(int argc, char** argv) {
  opterr = 0;  // the first pass has already reported unknown options
  for (int c; (c = getopt(argc, argv, kOptionString)) != -1;) {
    switch (c) {
      case 'D':
      case 'Z': state.debugLevel = number(optarg); break;
      case 'i': state.manifestName = optarg; break;
      case 'q': state.queryMode = std::max(0, number(optarg)); break;
      case 'u': state.installDir = optarg; break;
      default: break;  // -m and -w are accepted and ignored
    }
  }
  rewindOptions();
  opterr = 1;
}

void showUsage() {
  const auto put = [](const std::string& line) { std::fputs(line.c_str(), stderr); };
  put(format(text(Msg::UsageVersion), kSetupVersion));
  put(text(Msg::UsageRights1));
  put(text(Msg::UsageRights2));
  put(text(Msg::UsageUsage));
  put(text(Msg::UsageSetup));
  put(text(Msg::UsageOptions));
  put(format(text(Msg::UsageD), kSetupVersion));
  put(text(Msg::UsageF));
  put(text(Msg::UsageH));
  put(text(Msg::UsageQ));
  put(text(Msg::UsageS));
  put(text(Msg::UsageDebug));
  std::exit(0);
}

void findSourceDir(const char* programPath) {
  std::string dir = programPath;
  if (dir[0] == '/') {
    const std::size_t slash = dir.rfind('/');
    // A program directly under the root, such as /setup, has its only slash at 0 and keeps the
    // whole path.
    if (slash != 0) dir.resize(slash);
  } else {
    char cwd[kTextMax + 1];
    // A relative path gives the working directory, not the program's own; if getcwd fails, the
    // program path is kept.
    if (::getcwd(cwd, sizeof cwd) != nullptr) dir = cwd;
  }
  if (dir == kDefaultBinDir) dir = kDefaultInstallDir;
  state.sourceDir = dir;
  logMsg(Msg::SourceDirLine, state.sourceDir);
}
