/*
 * Loads the package's SELinux policy module through semodule and logs the result.
 * installPolicyModule records in a PolicyModuleRun whether semodule was found, whether the module
 * file exists, and semodule's shell status. logPolicyModule then turns that record into one log
 * line, so it needs a record filled by installPolicyModule.
 */
#include "discovery/policy_module.h"

#include <cstdio>

#include "discovery/command_lookup.h"
#include "discovery/shell.h"
#include "driver/foundation/file_system.h"
#include "driver/foundation/log.h"
#include "driver/foundation/package_paths.h"

namespace {
std::string loadCommand(const std::string& semodule) {
  return format("%s -i %s", shellWord(semodule), kUnpackedPolicyModule);
}
}  // namespace

PolicyModuleRun installPolicyModule() {
  PolicyModuleRun run;
  // semodule is searched for only in the fixed system directories.
  run.cmdSemodule = findCommand("semodule");
  if (!run.cmdSemodule) {
    run.outcome = kPolicyNoSemodule;
    return run;
  }
  if (!exists(kUnpackedPolicyModule)) {
    // This message goes to stderr directly, in addition to the line that logPolicyModule writes
    // later.
    std::fputs(text(Msg::PolicyModuleMissing), stderr);
    run.outcome = kPolicyNoModuleFile;
    return run;
  }
  run.status = runShell(loadCommand(*run.cmdSemodule));
  // Any nonzero status counts as a failure, and the status is kept for the log line.
  run.outcome = run.status == 0 ? kPolicyLoaded : kPolicyFailed;
  return run;
}

void logPolicyModule(const PolicyModuleRun& run) {
  switch (run.outcome) {
    case kPolicyLoaded: logMsg(Msg::SelinuxModuleInstalled); return;
    case kPolicyNoSemodule: logMsg(Msg::PolicyModuleNotInstalled, text(Msg::PolicyNoSemodule)); return;
    case kPolicyNoModuleFile: logMsg(Msg::PolicyModuleNotInstalled, text(Msg::PolicyNoModuleFile)); return;
    case kPolicyFailed:
      // cmdSemodule is always set here, because kPolicyFailed is only recorded after semodule was
      // found.
      logMsg(Msg::PolicyModuleNotInstalled,
             format(text(Msg::PolicySemoduleFailed), loadCommand(*run.cmdSemodule), run.status));
      return;
    // This covers kPolicyNotTried, the default value of an unfilled record.
    default: logMsg(Msg::PolicyModuleNotInstalled, text(Msg::PolicyNotLoadedDeinstall)); return;
  }
}
