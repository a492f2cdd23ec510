#include "install/uninstall_script.h"

#include <string>
#include <vector>

#include "discovery/replacement.h"
#include "discovery/shell.h"
#include "driver/foundation/log.h"
#include "driver/foundation/package_paths.h"
#include "driver/foundation/state.h"

namespace {

// The script's removal lines: which helper, which path.
struct Removal {
  const char* helper;
  std::string path;
};

// The package PPD directory's line is left out when there is none (never
// "/ppd"). Directories that other files may share go only when empty: the
// script removes nothing that is not the package's.
std::vector<Removal> removals(const std::string& dir, const std::string& packagePpdDir,
                              const ManifestPaths& manifest) {
  std::vector<Removal> list;
  for (PackageFile file : kScriptRemovals) list.push_back({"delFile", packageFilePath(file, dir)});
  for (const std::string& file : manifest.files) list.push_back({"delFile", file});
  list.push_back({"delFile", packageFilePath(PackageFile::UninstallScript, dir)});
  if (!packagePpdDir.empty()) list.push_back({"delDir", packagePpdDir + "/ppd"});
  for (const char* tree : kDeinstalledTrees) list.push_back({"delDir", dir + "/" + tree});
  for (const std::string& shared : manifest.directoriesWhenEmpty) list.push_back({"delEmptyDir", shared});
  list.push_back({"delEmptyDir", dir});
  return list;
}

bool needsQuoting(const std::string& word) { return shellWord(word) != word; }

// Lines 1 to 62: the helpers, the question and its answer. The helpers quote
// "$1" only when some path needs quoting, so that ordinary installations get
// the script as it always was.
std::string scriptHead(const std::string& rm, bool quoteArgument) {
  const std::string arg = quoteArgument ? "\"$1\"" : "$1";
  std::string s;
  s += "#!/bin/sh\n#\n" + std::string(kScriptDateLine) + ctimeNow();
  s += "#\n#Delete a file\n#Syntax : delFile $fileName\n#\ndelFile()\n{\n";
  s += "if [ -f " + arg + " ] ; then\n  " + rm + " " + arg + "\nfi\n}\n";
  s += "#\n#Delete a directory\n#Syntax : delDir $dirName\ndelDir()\n{\n";
  s += "if [ -d " + arg + " ] ; then\n  " + rm + " -rf " + arg + "\nfi\n}\n";
  s += "#\n#Delete a directory when nothing is left in it\n#Syntax : delEmptyDir $dirName\ndelEmptyDir()\n{\n";
  s += "if [ -d " + arg + " ] ; then\n  " + rm + " -d " + arg + " 2>/dev/null || true\nfi\n}\n";
  s += "#\n#\n# Get a yes or no answer from the user.  Argument 1 is prompt, 2 is default.\n#\n";
  s += "yorn()\n{\n";
  s += "        if [ \"$2\" = \"\" ] ; then\n                prompt=\"$1? \"\n";
  s += "        else\n                prompt=\"$1 [$2]? \"\n        fi\n \n";
  s += "        while true ; do\n                echo \"$prompt\"\n                read input\n";
  s += "                parsed=$input\n \n";
  s += "                if [ \"$parsed\" = \"\" ] ; then\n                        answer=$2\n";
  s += "                else\n                        answer=$input\n                fi\n \n";
  s += "                case $answer in\n";
  s += std::string("                ") + text(Msg::ScriptYesPattern) + "\n";
  s += "                        return 0 ; break ;;\n";
  s += std::string("                ") + text(Msg::ScriptNoPattern) + "\n";
  s += "                        return 1 ; break ;;\n";
  s += "                *)\n";
  s += std::string("                        echo \"") + text(Msg::ScriptHint) + "\"\n";
  s += "                esac\n        done\n}\n#\n";
  s += std::string("echo \"") + text(Msg::ScriptTitle) + "\"\n";
  s += std::string("yorn \"") + text(Msg::ScriptQuestion) + "\" \"no\"\n";
  s += "it_is=$?\nif [ $it_is -ne 0 ] ; then\n  exit\nfi\n";
  return s;
}

std::string uninstallScriptText(const std::string& packagePpdDir, const ManifestPaths& manifest) {
  const std::string dir = state.installDir.empty() ? kDefaultInstallDir : state.installDir;
  const std::vector<Removal> list = removals(dir, packagePpdDir, manifest);
  bool quote = needsQuoting(state.cmdRm);
  for (const Removal& r : list) quote = quote || needsQuoting(r.path);

  std::string script = scriptHead(shellWord(state.cmdRm), quote);
  for (const Removal& r : list) script += format("%s %s\n", r.helper, shellWord(r.path));
  return script;
}

}  // namespace

void writeUninstallScript(const std::string& packagePpdDir, const ManifestPaths& manifest) {
  const std::string dir = state.installDir.empty() ? kDefaultInstallDir : state.installDir;
  const std::string path = format("%s/etc/UNINSTALLPLOVA", dir);
  // Written anew and renamed into place: a file someone else made or holds
  // open at that name, or a link planted there, is never written through.
  const FileAttributes attributes{static_cast<uid_t>(state.userId), static_cast<gid_t>(state.groupId), 0755,
                                  std::nullopt};
  if (!replaceFile(path, uninstallScriptText(packagePpdDir, manifest), attributes)) {
    logMsg(Msg::CannotOpenFile, path);
    return;
  }
  logMsg(Msg::CreatedScript, path);
}
