// Deleting the package's queues: from the scheduler, their device and model
// files, and their own files below the install directory.
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "discovery/shell.h"
#include "driver/foundation/account.h"
#include "driver/foundation/file_system.h"
#include "driver/foundation/log.h"
#include "driver/foundation/progress.h"
#include "driver/foundation/state.h"
#include "queues/printer_list.h"
#include "uninstall/deinstall.h"

namespace {

int runLogged(const std::string& command) {
  logMsg(Msg::DeleteExecuting, command);
  return runShell(command);
}

// The scheduler's own model file of the queue, none for a scheduler without.
std::optional<std::string> modelFile(const std::string& name) {
  if (state.schedulerType == kSchedulerLp) return "/usr/spool/lp/model/" + name;
  if (state.schedulerType == kSchedulerCups && state.cupsDataDir)
    return format("%s/model/%s", *state.cupsDataDir, name);
  return std::nullopt;
}

// Whether the scheduler took the queue away, at the first try or the second.
bool removeFromScheduler(const std::string& name) {
  const std::string remove = format("%s -x%s 2>/dev/null", shellWord(state.cmdLpadmin), shellWord(name));
  if (runLogged(remove) == 0) return true;
  const std::string lpstat = state.cmdLpstat.empty() ? "lpstat" : shellWord(state.cmdLpstat);
  runLogged(format("%s -p%s -l > /dev/null", lpstat, shellWord(name)));
  ::sleep(1);
  return runLogged(remove) == 0;
}

// /dev/<name> goes only when it is the plain file a queue printing to a
// file leaves there. Whatever else stands at the name is the system's: a
// queue named stdout, fd, shm or pts must not take /dev/stdout, /dev/fd, ...
// with it, nor device nodes such as /dev/zero.
void removeDeviceFile(const std::string& name) {
  const std::string path = "/dev/" + name;
  struct stat st {};
  if (path == "/dev/null" || ::lstat(path.c_str(), &st) != 0) return;
  if (S_ISREG(st.st_mode)) ::unlink(path.c_str());
}

void retireModelFile(const std::string& name) {
  const auto path = modelFile(name);
  if (!path || !entryExists(*path)) return;
  ::rename(path->c_str(), (*path + ".old").c_str());
  if (entryExists(*path)) ::unlink(path->c_str());
}

}  // namespace

int deleteQueue(const QueueName& name) {
  const int type = state.schedulerType;
  if (type != kSchedulerNone && type != kSchedulerLp && type != kSchedulerCups) return 0;
  if (removeFromScheduler(name))
    noteQueueDeleted(name);
  else
    noteFailure(format(text(Msg::QueueNotDeleted), name.str()));
  removeDeviceFile(name);
  retireModelFile(name);
  return 1;
}

int deleteQueueFiles(const QueueName& name) {
  const std::string dir = format("%s/%s", state.installDir, name.str());
  if (!entryExists(dir)) return -1;
  const int result = removeTree(dir);
  const std::string script = dir + ".sh";
  if (entryExists(script)) ::unlink(script.c_str());
  return result;
}

void deleteQueues() {
  // The head's own entry is the block's first line ("Default" in a file that
  // setup wrote): it is never deleted.
  for (PList* entry = state.printerList.next; entry && entry != &state.printerList; entry = entry->next) {
    const QueueName& name = entry->queueName;
    if (name.empty() || name == "Default") continue;
    const Progress shown(format(text(Msg::ProgressDeleting), name.str()));
    deleteQueue(name);
    deleteQueueFiles(name);
    logMsg(Msg::DeletingPrinter, name);
  }
}
