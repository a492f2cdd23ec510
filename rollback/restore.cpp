/*
 * Undoes recorded queue moves one at a time. restoreQueue replaces a PPD file with its backup only
 * while both still match their recorded checksums, and keeps the PPD file's attributes.
 * restoreQueues stores each outcome in the global account and counts the restorations. movesLeft
 * then drops the restored entries, so the remainder can be written for a later rollback.
 */
#include "rollback/restore.h"

#include <algorithm>

#include "discovery/checksum.h"
#include "discovery/replacement.h"
#include "driver/foundation/log.h"
#include "driver/foundation/progress.h"
#include "driver/foundation/text_file.h"

QueueOutcome restoreQueue(const QueueAccount& moved) {
  // Only a regular file is replaced, never what a link at its name points to.
  const auto attributes = attributesOf(moved.ppd);
  // A missing PPD file or one with no attributes is logged as changed since, not as a failure of
  // the run.
  if (!attributes || fileChecksum(moved.ppd) != moved.ppdChecksum) {
    logMsg(Msg::RollbackChangedSince, moved.name, moved.ppd);
    return QueueOutcome::ChangedSince;
  }
  // The backup is read only when it is recorded and its attributes are found; otherwise it is
  // treated like a checksum mismatch.
  const auto backup = moved.backup && attributesOf(*moved.backup) ? readWholeFile(*moved.backup) : std::nullopt;
  if (!backup || checksumOf(*backup) != moved.backupChecksum) {
    logFailure(format(text(Msg::RollbackBackupChanged), moved.name, moved.backup.value_or("")));
    return QueueOutcome::BackupFailed;
  }
  // The PPD file keeps the owner, group, mode and label CUPS gave it.
  if (!replaceFile(moved.ppd, *backup, *attributes)) {
    logFailure(format(text(Msg::RollbackReplaceFailed), moved.name, moved.ppd, *moved.backup));
    return QueueOutcome::ReplacementFailed;
  }
  logMsg(Msg::RollbackRestored, moved.name, moved.ppd, *moved.backup);
  return QueueOutcome::Restored;
}

int restoreQueues(const QueueMoves& moves) {
  int restored = 0;
  const int count = static_cast<int>(moves.queues.size());
  for (int i = 0; i < count; ++i) {
    // A copy, so the outcome can be set without changing moves.
    QueueAccount queue = moves.queues[static_cast<std::size_t>(i)];
    // Numbering is one-based: the second of three shows "2 of 3".
    const Progress shown(format(text(Msg::ProgressQueue), i + 1, count, queue.name));
    queue.outcome = restoreQueue(queue);
    if (queue.outcome == QueueOutcome::Restored) ++restored;
    account.queues.push_back(std::move(queue));
  }
  return restored;
}

QueueMoves movesLeft(const QueueMoves& moves, const RunAccount& run) {
  QueueMoves left = moves;
  // Matching is by PPD path, not name, because .ppd and .ppd.O entries share a name; only Restored
  // entries are removed.
  std::erase_if(left.queues, [&](const QueueAccount& moved) {
    return std::any_of(run.queues.begin(), run.queues.end(), [&](const QueueAccount& q) {
      return q.ppd == moved.ppd && q.outcome == QueueOutcome::Restored;
    });
  });
  return left;
}
