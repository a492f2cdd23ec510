// The queue moves of the last installation that moved queues, kept for a
// rollback in a file of their own: a later run that moves no queue leaves
// it as it is, so a rollback still finds them after any number of such runs.
// For each queue moved: its PPD file, the backup of the PPD file it had, the
// new PPD file used, and the checksums of the PPD file the installation wrote
// and of the backup it made.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "driver/foundation/account.h"

struct QueueMoves {
  std::string started;  // when the installation that moved them started
  std::string mode;     // install or upgrade
  std::optional<std::string> scheduler;
  std::optional<int> cupsVersion;
  std::string installDir;
  std::vector<QueueAccount> queues;  // each moved, with its backup and both checksums
};

// The moves of run: its moved queues.
QueueMoves movesOf(const RunAccount& run);

// The file's JSON text, and the moves read back from it (none when the text
// is no such document; entries without a PPD file, a backup and both
// checksums are left out).
std::string queueMovesText(const QueueMoves& moves);
std::optional<QueueMoves> parseQueueMoves(const std::string& text);

// Reads the file at path. It is believed only as a regular file of root's
// (or of the user running the program) that no one else may write: a
// rollback writes backups over the PPD files it names.
enum class MovesFile { Read, Missing, NotTrusted, Unreadable };
MovesFile readQueueMoves(const std::string& path, QueueMoves& moves);

// Writes the file at path through a fresh file renamed into place, a queue
// at a time: the moves of run are written from its account, not copied.
bool writeQueueMoves(const QueueMoves& moves, const std::string& path);
bool writeQueueMoves(const RunAccount& run, const std::string& path);
