#include "queues/queue_update.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "discovery/replacement.h"
#include "discovery/shell.h"
#include "discovery/tmpfile.h"
#include "driver/foundation/account.h"
#include "driver/foundation/file_system.h"
#include "driver/foundation/log.h"
#include "driver/foundation/progress.h"
#include "driver/foundation/questions.h"
#include "driver/foundation/state.h"
#include "driver/foundation/text.h"
#include "driver/foundation/text_file.h"
#include "install/fs_helpers.h"
#include "queues/option_carry.h"
#include "queues/ppd_file.h"
#include "queues/queue_config.h"
#include "queues/queue_scan.h"

namespace {

// A directory of this process alone below /tmp (mode 0700), so no name in
// it can have been planted by someone else.
std::string makePrivateTmpDir() {
  std::string templ = "/tmp/woxinXXXXXX";
  return ::mkdtemp(templ.data()) ? templ : std::string();
}

void removePrivateTmpDir(const std::string& dir, const std::vector<std::string>& names) {
  for (const std::string& name : names) ::unlink((dir + "/" + name).c_str());
  ::rmdir(dir.c_str());
}

// The rewrite of one new PPD from its private copy into outName.
bool rewriteNewPpd(const std::string& input, const std::string& outName, OptList* optionList, int optionCount,
                   const std::string& queueName) {
  File in = openFile(input, "r");
  if (!in) {
    logMsg(Msg::ProblemOpening, input, queueName);
    return false;
  }
  File out = openFile(outName, "w");
  if (!out) {
    logMsg(Msg::ProblemOpening, outName, queueName);
    return false;
  }
  processNewPPD(in.get(), out.get(), optionList, optionCount);
  return std::fflush(out.get()) == 0 && !std::ferror(out.get());
}

// What replacing a file by a copy came to: the status its log line reports
// (the copy command's own, or -1 when another step failed) and, on a
// failure, why the file is left as it was.
struct CopyOutcome {
  int status = -1;
  std::string why;
  bool done() const { return status == 0; }
};

// Runs the copy command from source into the fresh file of a replacement;
// the copy must then hold exactly expected (cp may end with 0 and still have
// written less, and what it wrote is read back before anything is renamed).
CopyOutcome copyIntoFresh(const Replacement& fresh, const std::string& source, std::string_view expected) {
  if (!fresh.ok()) return {-1, format(text(Msg::WhyNoFreshFile), std::strerror(fresh.failure()))};
  const int status = runShell(format("%s -f %s %s", state.cmdCp, shellWord(source), shellWord(fresh.freshPath())));
  if (status != 0) return {status, text(Msg::WhyCopyFailed)};
  if (!fresh.holds(expected)) return {-1, text(Msg::WhyCopyDiffers)};
  return {0, ""};
}

CopyOutcome commitFresh(Replacement& fresh, const FileAttributes& attributes) {
  if (fresh.commit(attributes)) return {0, ""};
  return {-1, format(text(Msg::WhyNotCommitted), std::strerror(fresh.failure()))};
}

// The backup replaces an earlier one only as a whole copy of the queue's PPD
// as it is now: the queue's PPD is still the old one whenever a run gets
// here (its version marker said so), also when an interrupted run made the
// backup before, so a backup never holds anything but an old PPD. It gets
// the owner and mode a new copy would get.
CopyOutcome saveBackup(const std::string& ppdPath, const std::string& backup, Leftovers* leftovers) {
  const auto old = readWholeFile(ppdPath);
  const auto ppd = attributesOf(ppdPath);
  Replacement fresh(backup, leftovers);
  const CopyOutcome copied = copyIntoFresh(fresh, ppdPath, old.value_or(""));
  if (!copied.done()) return copied;
  if (!old) return {-1, text(Msg::WhyCopyDiffers)};
  return commitFresh(fresh, attributesOfNew(ppd ? ppd->mode : 0600));
}

// The queue's PPD keeps its owner, group, mode and label (CUPS keeps it
// root:lp 0640). It is given up only while its backup holds it byte for byte.
CopyOutcome replaceQueuePpd(const std::string& ppdPath, const std::string& outName, const std::string& backup,
                            Leftovers* leftovers) {
  const auto attributes = attributesOf(ppdPath);
  if (!attributes) return {-1, text(Msg::WhyNotAFile)};
  Replacement fresh(ppdPath, leftovers);
  const CopyOutcome copied = copyIntoFresh(fresh, outName, readWholeFile(outName).value_or(""));
  if (!copied.done()) return copied;
  const auto old = readWholeFile(ppdPath);
  const auto saved = readWholeFile(backup);
  if (!old || !saved || *old != *saved) return {-1, text(Msg::WhyBackupDiffers)};
  return commitFresh(fresh, *attributes);
}

// A queue whose PPD the library cannot open keeps everything it has: without
// its defaults a new PPD would silently drop them.
void leaveQueueAlone(const PList& printer, const OptList* defaults) {
  logMsg(Msg::UnableToOpenPpd, printer.ppdPath);
  logMsg(Msg::QueuePpdLeftAlone, printer.queueName);
  noteQueue(printer, QueueOutcome::Unreadable, std::nullopt, defaults);
}

// One queue: its backup, its new PPD, its configuration file and, last, its
// PPD. The replaced PPD (marked version 2) is what ends the scan's interest
// in the queue, so it is the last change made to it: until then a run cut
// short anywhere finds the queue again and the next run completes it. Hence
// the configuration file is brought up before the PPD is replaced; its log
// line keeps its place after the copy. The account notes how the queue
// ended, its backup unless that failed, and the defaults it was given.
void updateQueue(const std::string& searchDir, UpdateReadings& readings, OptList* optionList, int optionCount,
                 const PList& printer) {
  std::string outName;
  const bool backedUp = savePpdBackup(searchDir, printer.ppdPath, printer.queueName, &readings.leftovers);
  const bool made = backedUp && makeNewPpd(searchDir, optionList, optionCount, printer, outName, readings);
  const ConfigRaise config = raiseConfigVersion(printer.queueName);
  QueueOutcome outcome = backedUp ? QueueOutcome::NoNewPpd : QueueOutcome::BackupFailed;
  if (made) {
    const bool replaced =
        copyNewPpd(printer.ppdPath, outName, backupPath(searchDir, printer.ppdPath), &readings.leftovers);
    outcome = replaced ? QueueOutcome::Moved : QueueOutcome::ReplacementFailed;
    removeNewPpd(outName);
  }
  logConfigRaise(printer.queueName, config);
  noteQueue(printer, outcome, backedUp ? std::optional(backupPath(searchDir, printer.ppdPath)) : std::nullopt,
            optionList);
}

}  // namespace

std::string backupPath(const std::string& searchDir, const std::string& ppdPath) {
  const std::size_t ppd = searchDir.find("/ppd");
  const std::string base = ppd == std::string::npos ? searchDir : searchDir.substr(0, ppd + 1);
  return base + lastComponent(ppdPath) + ".rpmsave";
}

int savePpdBackup(const std::string& searchDir, const std::string& ppdPath, const std::string& queueName,
                  Leftovers* leftovers) {
  const std::string backup = backupPath(searchDir, ppdPath);
  const CopyOutcome saved = saveBackup(ppdPath, backup, leftovers);
  logMsg(Msg::SavingBackup, ppdPath, backup, saved.status);
  if (saved.done()) return 1;
  logMsg(Msg::LeftAsItWas, backup, saved.why);
  logMsg(Msg::BackupFailed, ppdPath, queueName);
  return 0;
}

int makeNewPpd(const std::string& searchDir, OptList* optionList, int optionCount, const PList& printer,
               std::string& outName, UpdateReadings& readings) {
  logMsg(Msg::ProcessingPrinter, printer.queueName);
  std::string newPpd;
  if (!readings.newPpds.findNewPpd(searchDir, printer, newPpd)) {
    logMsg(Msg::NewPpdNotFound);
    return 0;
  }
  logMsg(Msg::NewPpdFound, newPpd);
  noteNewPpd(newPpd);

  const std::string dir = makePrivateTmpDir();
  const bool compressed = newPpd.find(".gz") != std::string::npos;
  const std::string plainName = "woxin.ppd";
  const std::string copyName = compressed ? plainName + ".gz" : plainName;
  const std::vector<std::string> ours{plainName, plainName + ".gz", "woxot.ppd"};
  if (dir.empty() || !createExclusive(dir + "/" + copyName) || !createExclusive(dir + "/woxot.ppd")) {
    logMsg(Msg::ProblemOpening, dir + "/" + copyName, printer.queueName);
    if (!dir.empty()) removePrivateTmpDir(dir, ours);
    return 0;
  }
  copyFile(newPpd, dir + "/" + copyName);
  if (compressed) {
    const std::string gz = dir + "/" + copyName;
    if (runShell(format("%s -d %s", state.cmdGzip, shellWord(gz))) != 0) {
      logMsg(Msg::ProblemDecompressing, gz, printer.queueName);
      removePrivateTmpDir(dir, ours);
      return 0;
    }
  }
  const std::string input = dir + "/" + plainName;
  // A carried-over choice the new PPD does not offer would make it invalid.
  if (!dropUnofferedDefaults(input, optionList, readings.ppdOptions)) {
    logMsg(Msg::ProblemReadingOptions, input, printer.queueName);
    removePrivateTmpDir(dir, ours);
    return 0;
  }
  const std::string out = dir + "/woxot.ppd";
  bool rewritten = rewriteNewPpd(input, out, optionList, optionCount, printer.queueName);
  ::unlink(input.c_str());
  // What replaces the queue's PPD must be a PPD file that CUPS can read.
  if (rewritten && !readings.ppdOptions.opens(out)) {
    logMsg(Msg::NewPpdUnreadable, out, printer.queueName);
    rewritten = false;
  }
  if (!rewritten) {
    removePrivateTmpDir(dir, ours);
    return 0;
  }
  outName = out;
  logMsg(Msg::NewPpdIn, printer.queueName, outName);
  return 1;
}

int copyNewPpd(const std::string& ppdPath, const std::string& outName, const std::string& backup,
               Leftovers* leftovers) {
  const CopyOutcome copied = replaceQueuePpd(ppdPath, outName, backup, leftovers);
  logMsg(Msg::CopyingNewPpd, outName, ppdPath, copied.status);
  if (copied.done()) return 1;
  logMsg(Msg::LeftAsItWas, ppdPath, copied.why);
  return 0;
}

void removeNewPpd(const std::string& outName) {
  removePrivateTmpDir(directoryPart(outName), {lastComponent(outName)});
}

UpdateEnd updatePrinters(const std::string& searchDir, PList* list, int count, int ask, NewPpdLookup& newPpds) {
  // The head of the ring of carried-over defaults, emptied after each queue.
  const std::unique_ptr<OptList> options(new (std::nothrow) OptList{});
  OptList* optionList = options.get();
  if (optionList == nullptr) {
    logMsg(Msg::NoOptionListMemory);
    return kUpdateNotRun;
  }
  initOptList(optionList);
  UpdateReadings readings{newPpds, {}, {}};
  PList* printer = list;
  for (int i = 0; i < count; ++i, printer = printer->next) {
    if (ask) {
      const int answer = askYesNoAll(format(text(Msg::AskUpdatePrinter), printer->queueName));
      if (answer == kAnswerBreak) return kUpdateBroken;
      if (answer == kAnswerNo) continue;
      if (answer == kAnswerAll) ask = 0;
    }
    const Progress shown(format(text(Msg::ProgressQueue), i + 1, count, printer->queueName));
    int optionCount = 0;
    logMsg(Msg::PrinterSeparator);
    logMsg(Msg::PrinterWithPpd, printer->queueName, printer->ppdPath);
    if (getPpdDefaults(printer->ppdPath, optionList, optionCount) < 0)
      leaveQueueAlone(*printer, optionList);
    else
      updateQueue(searchDir, readings, optionList, optionCount, *printer);
    freeOptList(optionList);
  }
  return kUpdateDone;
}
