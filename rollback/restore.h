// Putting the queues that an installation moved back on the PPD files they
// had: each queue's backup replaces its PPD file, through a fresh file
// renamed into place, but only while that PPD file is still the one the
// installation wrote and the backup the one it made.
#pragma once

#include "driver/foundation/account.h"
#include "record/queue_moves.h"

// Restores one moved queue and logs what became of it: Restored,
// ChangedSince (its PPD file is gone or not the one the installation wrote),
// BackupFailed (the backup is gone or not the one the installation made) or
// ReplacementFailed.
QueueOutcome restoreQueue(const QueueAccount& moved);

// Restores every queue of moves and notes each in the account; a queue that
// could not be restored for a failure is a failure of the run. Returns the
// number restored.
int restoreQueues(const QueueMoves& moves);

// The moves that are left once the restored queues of the account are
// taken out of moves.
QueueMoves movesLeft(const QueueMoves& moves, const RunAccount& run);
