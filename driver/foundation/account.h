// One account of the run: what the steps that act (the copy loop, the queue
// update, the de-installation, the rollback) did, per file and per queue,
// noted beside the log lines they write. The driver owns it and makes from it
// the run record, the summary on a terminal and the list of queue moves that
// a rollback undoes; nothing of it is read back out of the log.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "discovery/checksum.h"
#include "queues/printer_list.h"

// How a queue of the update (or of a rollback) ended.
enum class QueueOutcome {
  Moved,              // on the new PPD file, its defaults carried over
  Declined,           // the user answered no, or break before it
  NoNewPpd,           // the package has no PPD file for its model
  BackupFailed,       // its PPD file could not be backed up, so it was not replaced
  Unreadable,         // its own PPD file, or the new one found for it, could not be read
  ReplacementFailed,  // the rewritten PPD file could not replace the queue's
  Restored,           // a rollback put it back on its backed-up PPD file
  ChangedSince,       // a rollback left it alone: its PPD file changed after the move
};

// The record's word for an outcome: "moved", "no new PPD", ...
const char* outcomeName(QueueOutcome outcome);

// Whether a queue with this outcome was left as it was for a reason worth
// a look (a failure rather than a choice or a missing PPD file).
bool isFailure(QueueOutcome outcome);

// Option defaults, option keyword and choice, in the PPD file's order.
using Defaults = std::vector<std::pair<std::string, std::string>>;

struct QueueAccount {
  std::string name;
  std::string ppd;       // the queue's PPD file in the CUPS PPD directory
  std::string oldModel;  // the model line's text, quotes included
  int oldVersion = 0;
  std::optional<std::string> newPpd;  // the package's PPD file found for it
  Defaults carried;                   // the defaults given to the new PPD file
  Defaults dropped;                   // the defaults the new PPD file does not offer
  std::optional<std::string> backup;  // the backup made of its PPD file
  QueueOutcome outcome = QueueOutcome::Declined;
  // For a rollback: the checksums of the PPD file the move wrote and of the
  // backup it made.
  std::optional<std::string> ppdChecksum;
  std::optional<std::string> backupChecksum;
};

struct RunAccount {
  // Filled by the program's driver.
  std::string program = "setup";
  std::string mode = "install";  // install, upgrade, deinstall, rollback
  std::string started;           // UTC, such as 2026-12-12T14:45:29Z
  std::string ended;
  std::optional<std::string> scheduler;
  std::optional<int> cupsVersion;
  std::string installDir;
  std::optional<std::string> stopReason;  // set when the run refused or abandoned its work

  // Noted by the steps.
  std::vector<std::string> filesInstalled;  // files whose content the run changed
  std::vector<std::string> filesRemoved;
  std::vector<std::string> queuesDeleted;
  std::vector<std::string> failures;  // as the log records them
  std::vector<QueueAccount> queues;

  // What the queue update found for the queue in hand, until noteQueue.
  QueueAccount pending;

  bool completed() const { return !stopReason; }
  bool movedQueues() const;
};

extern RunAccount account;

// The current time in UTC, as the record gives it.
std::string utcTimeNow();

// Notes a file as installed (once, however often it is written).
void noteFileInstalled(const std::string& path);

// Runs step (which writes some of paths) and notes as installed each of
// paths whose content it changed: a file written again with the same
// content, or differing only in lines that ignored picks, is not.
template <typename Step>
auto noteWrites(const std::vector<std::string>& paths, Step step, IgnoredLine ignored = nullptr) {
  std::vector<std::optional<std::string>> before;
  for (const std::string& path : paths) before.push_back(fileChecksum(path, ignored));
  const auto noteChanged = [&] {
    for (std::size_t i = 0; i < paths.size(); ++i) {
      const auto after = fileChecksum(paths[i], ignored);
      if (after && after != before[i]) noteFileInstalled(paths[i]);
    }
  };
  if constexpr (std::is_void_v<decltype(step())>) {
    step();
    noteChanged();
  } else {
    auto result = step();
    noteChanged();
    return result;
  }
}

// Logs line as it is and notes it as a failure of the run.
void logFailure(std::string_view line);
// Notes a failure that the log shows in lines of its own.
void noteFailure(std::string_view text);

// The queue update's notes about the queue in hand: the new PPD file found
// for it, and a default the new PPD file does not offer.
void noteNewPpd(const std::string& path);
void noteDroppedDefault(const std::string& option, const std::string& choice);

// How the queue in hand ended, with its backup (none when none was made) and
// the defaults given to the new PPD file. A queue whose new PPD file was
// found but that ends without one is unreadable. A queue that could not be
// moved for a failure is noted as a failure of the run too.
void noteQueue(const PList& printer, QueueOutcome outcome, const std::optional<std::string>& backup,
               const OptList* defaults);

// The first count queues of list that the update did not note: the user
// declined them (no, or break before them).
void noteDeclinedQueues(const PList* list, int count);

// De-installation: a queue deleted from the scheduler, a file or directory
// removed.
void noteQueueDeleted(const std::string& name);
void noteFileRemoved(const std::string& path);

// Notes why the run stops without doing its work and ends it (endRun).
[[noreturn]] void stopRun(std::string_view reason);
