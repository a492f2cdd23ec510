// The package's SELinux policy module, /opt/kwo/etc/plova.pp.
#pragma once

#include <optional>
#include <string>

// What the module step did in a run.
enum PolicyModuleOutcome : int {
  kPolicyNotTried = 0,    // not a run that loads it (de-installation, SELinux off)
  kPolicyNoSemodule = 1,  // no semodule command
  kPolicyNoModuleFile = 2,
  kPolicyFailed = 3,      // semodule ran and returned a status other than 0
  kPolicyLoaded = 4,      // semodule loaded it with status 0
};

struct PolicyModuleRun {
  std::optional<std::string> cmdSemodule;  // semodule's full path, none when not found
  PolicyModuleOutcome outcome = kPolicyNotTried;
  int status = 0;  // what the shell returned for semodule, 0 when it did not run
};

// Loads the module with semodule; "SELinux running, but no file plova.pp
// found." on stderr when the module file is missing.
PolicyModuleRun installPolicyModule();

// Logs whether the module was loaded in this run, and why not.
void logPolicyModule(const PolicyModuleRun& run);
