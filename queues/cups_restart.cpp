/*
 * Restarts the CUPS service through systemctl first and, when that fails, through the service
 * command or one of two init scripts, checked in that order. existingCommand keeps a command only
 * when findCommand locates it and the path exists.
 */
#include "queues/cups_restart.h"

#include <optional>
#include <string>

#include "discovery/command_lookup.h"
#include "discovery/shell.h"
#include "driver/foundation/account.h"
#include "driver/foundation/file_system.h"
#include "driver/foundation/log.h"
#include "driver/foundation/progress.h"

namespace {

std::optional<std::string> existingCommand(const char* name) {
  auto path = findCommand(name);
  if (path && exists(*path)) return path;
  return std::nullopt;
}

}  // namespace

int restartCups() {
  const Progress shown(text(Msg::ProgressRestart));
  // -1 is what gets logged and returned when systemctl is absent and no fallback exists either.
  int status = -1;
  if (const auto systemctl = existingCommand("systemctl")) {
    const std::string command = format("%s restart cups.service", shellWord(*systemctl));
    logMsg(Msg::RestartCommand, command);
    status = runShell(command);
  }
  logMsg(Msg::RestartResult, status);
  if (status == 0) return 0;

  std::optional<std::string> command;
  if (const auto service = existingCommand("service"))
    command = format("%s cups restart", shellWord(*service));
  else if (exists("/etc/init.d/cups"))
    command = "/etc/init.d/cups restart";
  else if (exists("/etc/init.d/cupsys"))
    command = "/etc/init.d/cupsys restart";
  else
    logMsg(Msg::CannotRestart);
  // With no fallback found, status keeps the systemctl result, so that failure is what gets
  // reported and returned.
  if (command) status = runShell(*command);
  const std::string result = format(text(Msg::RestartResult), status);
  if (status == 0)
    logLine(result);
  else
    logFailure(result);
  return status;
}
