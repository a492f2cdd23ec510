// Deleting the package's own files and directories from the install
// directory, one log line a path.
#include <sys/stat.h>
#include <unistd.h>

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

void report(Msg line, const std::string& path, bool ok) {
  logLine(format(text(line), path) + text(ok ? Msg::DeleteOk : Msg::DeleteNotPossible));
}

}  // namespace

void deleteInstalledFiles(int doDelete, const ManifestPaths& manifest) {
  if (::chdir(state.installDir.c_str()) != 0) {
    logMsg(Msg::InstallDirNotOk, state.installDir);
    return;
  }
  for (PackageFile file : kDeinstalledFiles) {
    const std::string path = packageFilePath(file, state.installDir);
    bool ok = fileExists(file, path);
    if (ok && doDelete) ok = ::unlink(path.c_str()) == 0;
    report(Msg::DeletingFile, path, ok);
  }
  for (const std::string& path : manifest.files) {
    bool ok = exists(path);
    if (ok && doDelete) ok = ::unlink(path.c_str()) == 0;
    report(Msg::DeletingFile, path, ok);
  }
  for (const char* tree : kDeinstalledTrees) {
    const std::string path = format("%s/%s", state.installDir, tree);
    bool ok = exists(path);
    if (ok && doDelete) ok = removeTree(path) == 0;
    report(Msg::DeletingDirectory, path, ok);
  }
  for (const std::string& path : manifest.directoriesWhenEmpty) {
    // What is not the package's keeps its directory.
    const bool there = isDirectory(path);
    const bool ok = there && (!doDelete || ::rmdir(path.c_str()) == 0);
    report(Msg::DeletingDirectory, path, ok);
    if (there && !ok) logMsg(Msg::KeptSharedDirectory, path);
  }
}
