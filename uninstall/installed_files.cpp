// Deleting the package's own files and directories from the install
// directory, one log line a path.
#include <sys/stat.h>
#include <unistd.h>

#include "driver/foundation/account.h"
#include "driver/foundation/file_system.h"
#include "driver/foundation/log.h"
#include "driver/foundation/state.h"
#include "uninstall/deinstall.h"

namespace {

// A package file exists when what it names exists (a dangling link inside the
// install directory counts as missing and stays). The filter link exists as
// soon as the link itself does: the filter it points to is gone by the time
// it is reached, and a dangling link must go with the package too.
bool fileExists(PackageFile file, const std::string& path) {
  return file == PackageFile::FilterLink ? entryExists(path) : exists(path);
}

// One line a path. A path that was there and stays is a failure of the run;
// one that was not there is only reported.
void report(Msg line, const std::string& path, bool present, bool ok) {
  const std::string reported = format(text(line), path) + text(ok ? Msg::DeleteOk : Msg::DeleteNotPossible);
  if (present && !ok)
    logFailure(reported);
  else
    logLine(reported);
}

}  // namespace

void deleteInstalledFiles(int doDelete) {
  if (::chdir(state.installDir.c_str()) != 0) {
    logMsg(Msg::InstallDirNotOk, state.installDir);
    return;
  }
  for (PackageFile file : kDeinstalledFiles) {
    const std::string path = packageFilePath(file, state.installDir);
    const bool present = fileExists(file, path);
    const bool removed = present && doDelete && ::unlink(path.c_str()) == 0;
    report(Msg::DeletingFile, path, present, present && (!doDelete || removed));
    if (removed) noteFileRemoved(path);
  }
  for (const char* directory : kDeinstalledDirectories) {
    const std::string path = format("%s/%s", state.installDir, directory);
    const bool present = exists(path);
    const bool removed = present && doDelete && removeTree(path) == 0;
    report(Msg::DeletingDirectory, path, present, present && (!doDelete || removed));
    if (removed) noteFileRemoved(path);
  }
}
