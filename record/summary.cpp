/*
 * Builds the end-of-run text from a RunAccount. It writes a headline with the mode word and either
 * completion or the stop reason, then file counts, a rollback-only empty note, queue lists grouped
 * by outcome, failures capped at kFailuresListed, the log path, the backups of moved queues, and
 * the record path or its failure. Lines collects formatted messages, one per line, and addList
 * drops empty lists so absent categories give no line. The call order in summaryText fixes the
 * line order.
 */
#include "record/summary.h"

#include <algorithm>
#include <vector>

#include "driver/foundation/format.h"
#include "driver/foundation/messages.h"

namespace {

// Failures beyond these are counted, not listed: the log has them all.
constexpr std::size_t kFailuresListed = 8;

// Any other mode, including an empty one, reads as an install.
Msg modeWord(const std::string& mode) {
  if (mode == "upgrade") return Msg::ModeUpgrade;
  if (mode == "deinstall") return Msg::ModeDeinstall;
  if (mode == "rollback") return Msg::ModeRollback;
  return Msg::ModeInstall;
}

std::string joined(const std::vector<std::string>& items) {
  std::string text;
  // The separator goes only before items after the first: {"a", "b"} gives "a, b", and an empty
  // vector gives "".
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

// A queue's PPD file and the older copy CUPS keeps beside it are two
// entries of one name: the summary names the queue once.
void addOnce(std::vector<std::string>& items, const std::string& item) {
  // First-seen order is kept: entries Q_PS, Q_PS, Q_PCL give "Q_PS, Q_PCL".
  if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
}

struct Lines {
  std::string text;
  template <typename... Args>
  void add(Msg m, const Args&... args) {
    // The qualifier reaches the free function text, which the member named text would otherwise
    // hide.
    text += format(::text(m), args...) + "\n";
  }
  void addList(Msg m, const std::vector<std::string>& items) {
    if (!items.empty()) add(m, joined(items));
  }
};

// The queues by how they ended; returns the backups of the moved ones.
std::vector<std::string> addQueues(Lines& lines, const RunAccount& run) {
  std::vector<std::string> moved, restored, left, backups;
  for (const QueueAccount& queue : run.queues) {
    // Every outcome other than Moved or Restored lands in the left-alone list with its outcome
    // name, e.g. "Q_X (no new PPD)".
    if (queue.outcome == QueueOutcome::Moved)
      addOnce(moved, queue.name);
    else if (queue.outcome == QueueOutcome::Restored)
      addOnce(restored, queue.name);
    else
      addOnce(left, format(text(Msg::SummaryQueueLeft), queue.name, outcomeName(queue.outcome)));
    // Backups are not deduplicated: the .ppd and .ppd.O entries of one queue each add their own
    // backup. Restored or left-alone entries add none.
    if (queue.outcome == QueueOutcome::Moved && queue.backup) backups.push_back(*queue.backup);
  }
  lines.addList(Msg::SummaryQueuesMoved, moved);
  lines.addList(Msg::SummaryQueuesRestored, restored);
  lines.addList(Msg::SummaryQueuesLeft, left);
  lines.addList(Msg::SummaryQueuesDeleted, run.queuesDeleted);
  return backups;
}

void addFiles(Lines& lines, const RunAccount& run) {
  const bool installs = run.mode == "install" || run.mode == "upgrade";
  // With no files installed, the "nothing installed" line appears only for a completed install or
  // upgrade.
  if (!run.filesInstalled.empty())
    lines.add(Msg::SummaryFilesInstalled, static_cast<int>(run.filesInstalled.size()));
  else if (installs && run.completed())
    lines.add(Msg::SummaryNothingInstalled);
  if (!run.filesRemoved.empty()) lines.add(Msg::SummaryFilesRemoved, static_cast<int>(run.filesRemoved.size()));
}

void addFailures(Lines& lines, const RunAccount& run) {
  if (run.failures.empty()) return;
  lines.add(Msg::SummaryFailures, static_cast<int>(run.failures.size()));
  // With 11 failures this prints the count 11, lists the first 8, then a "more" line with 3.
  for (std::size_t i = 0; i < run.failures.size() && i < kFailuresListed; ++i)
    lines.add(Msg::SummaryFailure, run.failures[i]);
  if (run.failures.size() > kFailuresListed)
    lines.add(Msg::SummaryMoreFailures, static_cast<int>(run.failures.size() - kFailuresListed));
}

}  // namespace

std::string summaryText(const RunAccount& run, const SummaryPlaces& places) {
  Lines lines;
  const char* mode = text(modeWord(run.mode));
  // The else branch dereferences stopReason, so a run that is not completed must carry one.
  if (run.completed())
    lines.add(Msg::SummaryCompleted, mode);
  else
    lines.add(Msg::SummaryStopped, mode, *run.stopReason);
  addFiles(lines, run);
  if (run.mode == "rollback" && run.completed() && run.queues.empty()) lines.add(Msg::SummaryNothingToRollBack);
  // The backups are gathered here but printed after the log line.
  const std::vector<std::string> backups = addQueues(lines, run);
  addFailures(lines, run);
  lines.add(Msg::SummaryLog, places.log);
  lines.addList(Msg::SummaryBackups, backups);
  lines.add(places.recordWritten ? Msg::SummaryRecord : Msg::SummaryRecordFailed, places.record);
  return lines.text;
}
