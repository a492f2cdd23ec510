/*
 * Keeps the run's one account. Each step records into the global account what it did to files and
 * queues. The queue update first calls noteNewPpd and noteDroppedDefault, which fill
 * account.pending for the queue in hand. noteQueue then folds pending into a QueueAccount, appends
 * it and empties pending for the next queue. noteDeclinedQueues afterwards adds the queues of the
 * list that noteQueue never saw.
 */
#include "driver/foundation/account.h"

#include <algorithm>
#include <ctime>
#include <unordered_set>

#include "driver/foundation/log.h"
#include "driver/foundation/text.h"

// The one account that every note function below writes into.
RunAccount account;

namespace {

// The scan takes only queues whose PPD file carries the version marker 1.
constexpr int kScannedVersion = 1;

// Sized to fit: the account keeps the defaults of thousands of queues.
Defaults defaultsOf(const OptList* list) {
  Defaults defaults;
  if (list == nullptr) return defaults;
  std::size_t count = 0;
  // The list is circular with list itself as its head, so the walk starts at next and ends on the
  // way back to the head. Counting first lets reserve size the vector once.
  for (const OptList* entry = list->next; entry && entry != list; entry = entry->next) ++count;
  defaults.reserve(count);
  for (const OptList* entry = list->next; entry && entry != list; entry = entry->next)
    defaults.emplace_back(entry->keyword, entry->choice);
  return defaults;
}

QueueAccount queueOf(const PList& printer) {
  QueueAccount queue;
  queue.name = printer.queueName.str();
  queue.ppd = printer.ppdPath;
  queue.oldModel = printer.model;
  // Always the version the scan takes, since only queues with that marker reach this point.
  queue.oldVersion = kScannedVersion;
  return queue;
}

}  // namespace

const char* outcomeName(QueueOutcome outcome) {
  switch (outcome) {
    case QueueOutcome::Moved: return "moved";
    case QueueOutcome::Declined: return "declined";
    case QueueOutcome::NoNewPpd: return "no new PPD";
    case QueueOutcome::BackupFailed: return "backup failed";
    case QueueOutcome::Unreadable: return "unreadable";
    case QueueOutcome::ReplacementFailed: return "replacement failed";
    case QueueOutcome::Restored: return "restored";
    case QueueOutcome::ChangedSince: return "changed since";
  }
  return "unknown";
}

bool isFailure(QueueOutcome outcome) {
  return outcome == QueueOutcome::BackupFailed || outcome == QueueOutcome::Unreadable ||
         outcome == QueueOutcome::ReplacementFailed;
}

bool RunAccount::movedQueues() const {
  return std::any_of(queues.begin(), queues.end(), [](const QueueAccount& q) { return q.outcome == QueueOutcome::Moved; });
}

// gmtime_r fills a tm of our own. The formatted text such as 2026-12-12T14:45:29Z is 20
// characters, well inside the 32-byte buffer.
std::string utcTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

void noteFileInstalled(const std::string& path) {
  auto& files = account.filesInstalled;
  // Linear search keeps the order of first writing; a path already listed is not added again.
  if (std::find(files.begin(), files.end(), path) == files.end()) files.push_back(path);
}

void noteFailure(std::string_view text) {
  std::string failure(text);
  trimLineEnd(failure);
  // Lines of a failure read as one text: "Copying file a to b.  : WRONG!!!".
  std::replace(failure.begin(), failure.end(), '\n', ' ');
  account.failures.push_back(failure);
}

void logFailure(std::string_view line) {
  logLine(line);
  noteFailure(line);
}

void noteNewPpd(const std::string& path) { account.pending.newPpd = path; }

void noteDroppedDefault(const std::string& option, const std::string& choice) {
  account.pending.dropped.emplace_back(option, choice);
}

void noteQueue(const PList& printer, QueueOutcome outcome, const std::optional<std::string>& backup,
               const OptList* defaults) {
  QueueAccount queue = queueOf(printer);
  queue.newPpd = account.pending.newPpd;
  // A new PPD file was found for the queue (pending newPpd set) but the queue still ended without
  // one, so the queue counts as unreadable, a failure.
  queue.outcome = outcome == QueueOutcome::NoNewPpd && queue.newPpd ? QueueOutcome::Unreadable : outcome;
  queue.backup = backup;
  // Only a moved queue keeps its defaults and checksums, which a rollback compares later; any
  // other outcome leaves carried empty.
  if (queue.outcome == QueueOutcome::Moved) {
    queue.carried = defaultsOf(defaults);
    queue.dropped = account.pending.dropped;
    queue.ppdChecksum = fileChecksum(queue.ppd);
    if (backup) queue.backupChecksum = fileChecksum(*backup);
  }
  if (isFailure(queue.outcome)) noteFailure(format(text(Msg::QueueNotMoved), queue.name, outcomeName(queue.outcome)));
  account.queues.push_back(std::move(queue));
  // Emptied so the next queue starts with no new PPD file or dropped defaults from this one.
  account.pending = QueueAccount{};
}

void noteDeclinedQueues(const PList* list, int count) {
  // The PPD files of the queues noted so far, looked up once per queue; the
  // declined ones are added only after, so no noted entry moves meanwhile.
  std::unordered_set<std::string_view> noted;
  for (const QueueAccount& queue : account.queues) noted.insert(queue.ppd);
  std::vector<QueueAccount> declined;
  const PList* printer = list;
  for (int i = 0; i < count && printer; ++i, printer = printer->next) {
    // Queues are matched by PPD path, not by name: two queues of one name with different PPD files
    // are told apart.
    if (noted.contains(printer->ppdPath)) continue;
    QueueAccount queue = queueOf(*printer);
    queue.outcome = QueueOutcome::Declined;
    declined.push_back(std::move(queue));
  }
  // The views point into account.queues, which the pushes below may reallocate, so they are
  // dropped first.
  noted.clear();
  for (QueueAccount& queue : declined) account.queues.push_back(std::move(queue));
}

void noteQueueDeleted(const std::string& name) { account.queuesDeleted.push_back(name); }

void noteFileRemoved(const std::string& path) { account.filesRemoved.push_back(path); }

void stopRun(std::string_view reason) {
  // Setting the reason makes completed() false for the record that endRun goes on to write.
  account.stopReason = std::string(reason);
  endRun(0);
}
