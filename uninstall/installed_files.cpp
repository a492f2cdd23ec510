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

// Removes one file of the package (with deletion on) and reports it.
void deleteFile(const std::string& path, bool present, int doDelete) {
  const bool removed = present && doDelete && ::unlink(path.c_str()) == 0;
  report(Msg::DeletingFile, path, present, present && (!doDelete || removed));
  if (removed) noteFileRemoved(path);
}

}  // namespace

void deleteInstalledFiles(int doDelete, const ManifestPaths& manifest) {
  if (::chdir(state.installDir.c_str()) != 0) {
    logMsg(Msg::InstallDirNotOk, state.installDir);
    return;
  }
  for (PackageFile file : kDeinstalledFiles) {
    const std::string path = packageFilePath(file, state.installDir);
    deleteFile(path, fileExists(file, path), doDelete);
  }
  for (const std::string& path : manifest.files) deleteFile(path, exists(path), doDelete);
  for (const char* tree : kDeinstalledTrees) {
    const std::string path = format("%s/%s", state.installDir, tree);
    const bool present = exists(path);
    const bool removed = present && doDelete && removeTree(path) == 0;
    report(Msg::DeletingDirectory, path, present, present && (!doDelete || removed));
    if (removed) noteFileRemoved(path);
  }
  for (const std::string& path : manifest.directoriesWhenEmpty) {
    // What is not the package's keeps its directory.
    const bool there = isDirectory(path);
    const bool ok = there && (!doDelete || ::rmdir(path.c_str()) == 0);
    report(Msg::DeletingDirectory, path, false, ok);  // a directory kept for others is no failure
    if (there && !ok) logMsg(Msg::KeptSharedDirectory, path);
    if (there && ok && doDelete) noteFileRemoved(path);
  }
}
