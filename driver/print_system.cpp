#include "driver/print_system.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "discovery/shell.h"
#include "discovery/tmpfile.h"
#include "driver/foundation/file_system.h"
#include "driver/foundation/format.h"
#include "driver/foundation/log.h"
#include "driver/foundation/state.h"
#include "driver/foundation/text.h"
#include "driver/foundation/text_file.h"

int schedulerFromEnvironment() {
  const char* value = std::getenv("WOXLPMODE");
  if (value == nullptr) value = std::getenv("PLOVALPMODE");
  if (value == nullptr) return kSchedulerNone;
  const std::string_view name = value;
  if (name == "CUPS") return kSchedulerCups;
  if (name == "LPRNG") return kSchedulerLprng;
  if (name == "LPR") return kSchedulerLpr;
  if (name == "LP") return kSchedulerLp;
  return kSchedulerNone;
}

bool findFoomaticRip() {
  static constexpr std::array<const char*, 9> kPaths = {
      "/usr/bin/foomatic-rip",
      "/bin/foomatic-rip",
      "/sbin/foomatic-rip",
      "/usr/local/bin/foomatic-rip",
      "/opt/bin/foomatic-rip",
      "/usr/lib/cups/filter/foomatic-rip",
      "/usr/local/lib/cups/filter/foomatic-rip",
      "/opt/lib/cups/filter/foomatic-rip",
      "/lib/cups/filter/foomatic-rip",
  };
  for (const char* path : kPaths)
    if (exists(path)) return true;
  return false;
}

namespace {

void trace(const std::string& text) {
  if (state.debugLevel > 0) std::fputs(text.c_str(), stderr);
}

// Removes one trailing newline.
void dropNewline(std::string& text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
}

// The process-listing and lpd-version files carry the process id in their
// names, which anyone can guess: they are created here, exclusively, before
// the shell writes into them, and a taken name is replaced by a fresh one.
std::optional<std::string> ownListingFile(const char* pattern) {
  return exclusiveTmpFile(format(pattern, static_cast<int>(::getpid())));
}

// Whether the process of a listing line runs for root: its real user id,
// from /proc/<pid>/status, is 0. The user that ps shows is the effective
// one, which a user's pending "su root -c <program>" shows as root.
bool realUserIsRoot(const std::string& pid) {
  if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) return false;
  File status = openFile("/proc/" + pid + "/status", "r");
  if (!status) return false;
  for (std::string part; readPart(status.get(), part);) {
    if (part.rfind("Uid:", 0) != 0) continue;
    const std::size_t real = part.find_first_not_of(" \t", 4);
    return real != std::string::npos && part.compare(real, 2, "0\t") == 0;
  }
  return false;
}

// The program of a cupsd command line: its first word.
std::string programOf(std::string command) {
  trimLineEnd(command);
  return command.substr(0, command.find(' '));
}

// Fills cupsBinDir and cupsBaseDir from the part of a listing line that
// shows cupsd at `match`. Any user can start a process whose command line
// names a cupsd below a directory of their own, and the commands found below
// cupsBinDir are run as root: the prefix is taken only from a process whose
// real user is root, running a program that only root can change, all along
// its path. A part that continues a longer line without a blank before the
// match holds only the tail of the path: that cut path is not taken.
void findCupsInstallation(const std::string& part, std::size_t match, const std::string& pid, bool startsLine,
                          SchedulerProbe& found) {
  const std::size_t blank = part.rfind(' ', match);
  const std::string command = part.substr(blank == std::string::npos ? 0 : blank + 1);
  if (auto prefix = cupsPrefixFromDaemon(command)) {
    if (blank == std::string::npos && !startsLine)
      trace(format("Not taking the CUPS prefix '%s' from a cut line.\n", *prefix));
    else if (!realUserIsRoot(pid))
      trace(format("Not taking the CUPS prefix '%s' from a process that does not run as root.\n", *prefix));
    else if (!onlyRootCanChangeAlong(programOf(command)))
      trace(format("Not taking the CUPS prefix '%s': others than root can change %s or a directory above it.\n",
                   *prefix, programOf(command)));
    else
      found.cupsBinDir = *prefix;
  }

  std::string prefix, execPrefix;
  if (!readCupsInitScript(prefix, execPrefix, found.cupsBinDir)) return;
  if (!prefix.empty()) found.cupsBaseDir = prefix;
  if (!execPrefix.empty()) found.cupsBinDir = execPrefix;
}

enum class ProbeResult { NoMatch, Lp, Lpd, Cups, Unreadable };

// The second blank-separated column of a "ps -ef" line: the process id.
std::string secondColumn(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t");
  const std::size_t gap = line.find_first_of(" \t", first);
  const std::size_t start = line.find_first_not_of(" \t", gap);
  if (start == std::string::npos) return "";
  return line.substr(start, line.find_first_of(" \t\n", start) - start);
}

// One "ps -ef | grep <name>" probe. Lines are handled in parts of at most
// 255 characters; a part that shows grep (the search itself) is skipped.
ProbeResult probeDaemon(const char* name, int index, const std::string& listing, SchedulerProbe& found) {
  const std::string command = format("ps -ef | grep %s > %s", name, shellWord(listing));
  runShell(command);
  ::sleep(1);

  File file = openFile(listing, "r");
  if (!file) {
    std::fputs(format("Cannot open file(cmd=%s) i=%d\n", command, index).c_str(), stderr);
    return ProbeResult::Unreadable;
  }
  const std::string_view wanted = name;
  // The process id (second column) of the line the current part belongs
  // to; a line longer than one part keeps the id of its first part.
  std::string pid;
  bool lineStart = true;
  for (std::string part; readPart(file.get(), part);) {
    const bool startsLine = lineStart;
    if (startsLine) pid = secondColumn(part);
    lineStart = part.back() == '\n';
    trace(format("STRING=(%s) i=%d\n", part, index));
    if (part.find("grep") != std::string::npos) continue;
    const std::size_t match = part.find(wanted);
    if (match == std::string::npos) continue;
    if (wanted == "lpsched") return ProbeResult::Lp;
    if (wanted == "lpd") return ProbeResult::Lpd;
    if (index == 0) findCupsInstallation(part, match, pid, startsLine, found);
    return ProbeResult::Cups;
  }
  return ProbeResult::NoMatch;
}

// The LPRng probe: an installed LPRng names itself in "lpd -V".
int probeLprng(int resultSoFar) {
  const auto output = ownListingFile("/tmp/WOXLPRNG%d");
  if (!output) return resultSoFar;
  runShell(format("lpd -V 2> %s", shellWord(*output)));
  int result = resultSoFar;
  if (File file = openFile(*output, "r")) {
    for (std::string part; readPart(file.get(), part);) {
      if (part.find("LPRng") != std::string::npos) {
        result = kSchedulerLprng;
        break;
      }
    }
  }
  ::unlink(output->c_str());
  return result;
}

}  // namespace

SchedulerProbe probeScheduler() {
  static constexpr std::array<const char*, 4> kDaemons = {"cupsd", "lpsched", "lpd", "cupsd"};
  SchedulerProbe found;
  const auto listing = ownListingFile("/tmp/WOXLPD%d");
  if (!listing) {
    std::fputs(format("Cannot open file(cmd=%s) i=%d\n", "ps -ef", 0).c_str(), stderr);
    found.type = probeLprng(kSchedulerNone);
    return found;
  }
  for (int i = 0; i < static_cast<int>(kDaemons.size()); ++i) {
    const ProbeResult daemon = probeDaemon(kDaemons[i], i, *listing, found);
    if (daemon == ProbeResult::NoMatch) continue;
    ::unlink(listing->c_str());
    switch (daemon) {
      case ProbeResult::Lp: found.type = kSchedulerLp; break;
      case ProbeResult::Cups: found.type = kSchedulerCups; break;
      case ProbeResult::Lpd: found.type = probeLprng(kSchedulerLpr); break;
      default: found.type = probeLprng(kSchedulerNone); break;
    }
    return found;
  }
  ::unlink(listing->c_str());
  found.type = probeLprng(kSchedulerNone);
  return found;
}

std::optional<std::string> cupsPrefixFromDaemon(const std::string& text) {
  std::string command = text;
  if (!command.empty() && command.front() == ' ') command.erase(0, 1);
  if (command.empty() || command.front() != '/') return std::nullopt;
  for (int i = 0; i < 2; ++i)
    if (!command.empty() && (command.back() == '\n' || command.back() == '\r')) command.pop_back();
  if (command.find("cupsd") == std::string::npos) return std::nullopt;
  std::size_t cut = command.find("/sbin/cupsd");
  if (cut == std::string::npos) cut = command.find("/bin/cupsd");
  if (cut == std::string::npos) return std::nullopt;
  return command.substr(0, cut);
}

bool prefixesFromInitScript(std::FILE* script, std::string& prefix, std::string& execPrefix) {
  bool foundExecPrefix = false;
  for (std::string part; readPart(script, part);) {
    const std::size_t at = part.find("exec_prefix=");
    if (at == std::string::npos) continue;
    execPrefix = part.substr(at + 12);
    dropNewline(execPrefix);
    foundExecPrefix = true;
    break;
  }
  std::rewind(script);
  for (std::string part; readPart(script, part);) {
    const std::size_t at = part.find("prefix=");
    if (at == std::string::npos || part.find("exec_prefix=") != std::string::npos) continue;
    prefix = part.substr(at + 7);
    dropNewline(prefix);
    return true;
  }
  return foundExecPrefix;
}

namespace {

// The first start-up script that opens decides; the others are not read.
File firstReadableInitScript() {
  static constexpr std::array<const char*, 7> kScripts = {
      "/etc/init.d/cups",        "/etc/init.d/cupsys",   "/etc/rc.d/init.d/cups",
      "/sbin/init.d/cups",       "/etc/rc.d/init.d/cupsys", "/sbin/init.d/cupsys",
      "/etc/cups/cups",
  };
  for (const char* script : kScripts)
    if (File file = openFile(script, "r")) return file;
  return nullptr;
}

}  // namespace

bool readCupsInitScript(std::string& prefix, std::string& execPrefix, const std::string& cupsBinDir) {
  prefix.clear();
  if (File script = firstReadableInitScript())
    if (prefixesFromInitScript(script.get(), prefix, execPrefix)) return true;

  if (!cupsBinDir.empty()) {
    if (!exists(cupsBinDir)) return false;
    execPrefix = cupsBinDir;
    if (cupsBinDir != "/usr") return false;
  } else {
    if (!exists("/usr/share/cups")) return false;
    execPrefix = "/usr";
  }
  if (!exists("/etc/cups")) return false;
  prefix = "/";
  return true;
}
