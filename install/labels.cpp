/*
 * Runs the configured chcon on a path to set its SELinux label, and prepares the install directory
 * with bin and etc below it. prepareInstallDir labels bin once all three directories exist. It
 * records success in state.installDirPrepared, so later calls return 1 without touching the disk.
 */
#include "install/labels.h"

#include "discovery/shell.h"
#include "driver/foundation/log.h"
#include "driver/foundation/state.h"
#include "install/fs_helpers.h"

int setLabel(const std::string& path, const std::string& options, int logIt) {
  // chcon must be set and given by an absolute path; otherwise -1 is returned and nothing runs or
  // is logged.
  if (!state.cmdChcon || state.cmdChcon->empty() || state.cmdChcon->front() != '/') return -1;
  // The options are the caller's own words; only the path is data.
  const std::string command =
      format("%s %s %s 2>/dev/null", shellWord(*state.cmdChcon), options, shellWord(path));
  const int status = runShell(command);
  if (logIt) logMsg(Msg::LabelResult, command, status);
  // The status is returned as runShell gives it, unconverted.
  return status;
}

int prepareInstallDir(const std::string& directory) {
  if (state.installDirPrepared) return 1;
  if (directory.empty()) return 0;
  if (makeDir(directory, 1, kDirectoryMode) < 0) {
    logMsg(Msg::NoKwoDir, directory);
    return 0;
  }
  const std::string bin = format("%s/bin", directory);
  if (makeDir(bin, 1, kDirectoryMode) < 0) {
    logMsg(Msg::NoKwoBinDir, bin);
    return 0;
  }
  const std::string etc = format("%s/etc", directory);
  if (makeDir(etc, 1, kDirectoryMode) < 0) {
    logMsg(Msg::NoKwoEtcDir, etc);
    return 0;
  }
  setLabel(bin, "-R -u system_u", 1);
  state.installDirPrepared = 1;
  return 1;
}
