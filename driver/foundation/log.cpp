#include "driver/foundation/log.h"

#include <cstdlib>
#include <ctime>
#include <utility>

#include "discovery/replacement.h"
#include "discovery/shell.h"
#include "driver/foundation/state.h"

std::string ctimeNow() {
  std::time_t now = std::time(nullptr);
  return std::ctime(&now);
}

namespace {

// The log is created anew on each run as a fresh file of its own, renamed
// over the last run's: whatever stood at its name, a planted link
// included, is never opened or written through. It keeps the mode, owner
// and label of a last run's log, as truncating that file would.
std::FILE* freshLog(const std::string& path) {
  Replacement fresh(path);
  if (!fresh.ok() || !fresh.commit(attributesOf(path).value_or(attributesOfNew()))) return nullptr;
  Fd fd = fresh.takeFd();
  std::FILE* log = ::fdopen(fd.get(), "w");
  if (log) fd.release();
  return log;
}

}  // namespace

int openLogFile(int userId) {
  if (state.logPath.empty()) state.logPath = kDefaultLogPath;
  if (userId != 0) state.logPath += format("_%d", userId);
  state.logFile = freshLog(state.logPath);
  if (state.logFile == nullptr) return 0;
  if (!state.cmdChcon) return 1;

  const std::string command = format("%s -u system_u %s 2>/dev/null", shellWord(*state.cmdChcon),
                                     shellWord(state.logPath));
  const int status = runShell(command);
  std::fputs("Preparing Log File:\n", state.logFile);
  std::fputs(format("Command: \"%s\" returned with: %d.\n", command, status).c_str(), state.logFile);
  std::fputs("=======================================\n", state.logFile);
  return 1;
}

int logLine(std::string_view text) {
  if (text.empty()) return 1;
  std::FILE* target = state.logFile ? state.logFile : stderr;
  std::fwrite(text.data(), 1, text.size(), target);
  if (text.back() != '\n') std::fputc('\n', target);
  std::fflush(target);
  return 1;
}

namespace {
void (*endOfRun)() = nullptr;
}  // namespace

void closeLogFile(Msg closing) {
  if (state.logFile == nullptr) return;
  std::fputs(format(text(closing), ctimeNow()).c_str(), state.logFile);
  std::fclose(state.logFile);
  state.logFile = nullptr;
}

void atEndOfRun(void (*finish)()) { endOfRun = finish; }

void endRun(int status) {
  if (endOfRun) std::exchange(endOfRun, nullptr)();
  if (state.logOpened) closeLogFile();
  std::exit(status);
}
