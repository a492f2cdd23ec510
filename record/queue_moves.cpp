/*
 * Turns a run's account into the record of its moved queues, and back again. movesOf keeps only
 * queues whose outcome is Moved, and queueJson writes each one with the PPD paths and the two
 * checksums. The header members go into a ListedJson, so the queue list is produced one entry at a
 * time, both for the text and for the file written through writeRecordFile. readQueueMoves accepts
 * only a file that passes its owner and mode checks, and parseQueueMoves drops any entry missing a
 * rollback field.
 */
#include "record/queue_moves.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "driver/foundation/file_system.h"
#include "driver/foundation/text_file.h"
#include "record/json.h"

namespace {

Json queueJson(const QueueAccount& queue) {
  return Json{{"name", queue.name},
              {"ppd", queue.ppd},
              {"oldModel", queue.oldModel},
              {"oldVersion", queue.oldVersion},
              {"newPpd", textOrNull(queue.newPpd)},
              {"backup", textOrNull(queue.backup)},
              {"ppdChecksum", textOrNull(queue.ppdChecksum)},
              {"backupChecksum", textOrNull(queue.backupChecksum)}};
}

// Entries that are not objects, or that lack the PPD path, the backup or either checksum as text,
// yield none. Name and old model may be absent and default to empty, and the version defaults to
// 0.
std::optional<QueueAccount> queueFrom(const Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  QueueAccount queue;
  queue.name = textMember(entry, "name").value_or("");
  queue.ppd = textMember(entry, "ppd").value_or("");
  queue.oldModel = textMember(entry, "oldModel").value_or("");
  queue.oldVersion = numberMember(entry, "oldVersion").value_or(0);
  queue.newPpd = textMember(entry, "newPpd");
  queue.backup = textMember(entry, "backup");
  queue.ppdChecksum = textMember(entry, "ppdChecksum");
  queue.backupChecksum = textMember(entry, "backupChecksum");
  // Every entry of this file stands for a moved queue, so the outcome is not stored but set here.
  queue.outcome = QueueOutcome::Moved;
  if (queue.ppd.empty() || !queue.backup || !queue.ppdChecksum || !queue.backupChecksum) return std::nullopt;
  return queue;
}

// The moves but their queues, which take their place in the list "queues".
ListedJson movesDocument(const QueueMoves& moves) {
  // The null "queues" member is a placeholder that fixes the list's position after installDir.
  return ListedJson(Json{{"package", "Plova"},
                         {"version", "4.0-0"},
                         {"started", moves.started},
                         {"mode", moves.mode},
                         {"scheduler", textOrNull(moves.scheduler)},
                         {"cupsVersion", moves.cupsVersion ? Json(*moves.cupsVersion) : Json(nullptr)},
                         {"installDir", moves.installDir},
                         {"queues", nullptr}},
                    "queues");
}

bool isMoved(const QueueAccount& queue) { return queue.outcome == QueueOutcome::Moved; }

QueueMoves headerOf(const RunAccount& run) {
  // Gives the run's header with an empty queue list; callers fill or stream the queues.
  return QueueMoves{run.started, run.mode, run.scheduler, run.cupsVersion, run.installDir, {}};
}

}  // namespace

QueueMoves movesOf(const RunAccount& run) {
  QueueMoves moves = headerOf(run);
  for (const QueueAccount& queue : run.queues)
    if (isMoved(queue)) moves.queues.push_back(queue);
  return moves;
}

std::string queueMovesText(const QueueMoves& moves) {
  ListedJson document = movesDocument(moves);
  std::string text = document.head();
  for (const QueueAccount& queue : moves.queues) text += document.entry(queueJson(queue));
  return text + document.tail();
}

std::optional<QueueMoves> parseQueueMoves(const std::string& text) {
  const auto document = parseJsonObject(text);
  if (!document) return std::nullopt;
  const auto queues = document->find("queues");
  // A document without a "queues" array is not a moves file; bad entries inside the array are
  // skipped instead.
  if (queues == document->end() || !queues->is_array()) return std::nullopt;
  QueueMoves moves;
  moves.started = textMember(*document, "started").value_or("");
  moves.mode = textMember(*document, "mode").value_or("");
  moves.scheduler = textMember(*document, "scheduler");
  moves.cupsVersion = numberMember(*document, "cupsVersion");
  moves.installDir = textMember(*document, "installDir").value_or("");
  for (const Json& entry : *queues)
    if (auto queue = queueFrom(entry)) moves.queues.push_back(std::move(*queue));
  return moves;
}

MovesFile readQueueMoves(const std::string& path, QueueMoves& moves) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  // O_NOFOLLOW makes opening a symbolic link fail. Only a missing name counts as Missing; any
  // other failure, a link included, counts as NotTrusted.
  if (!fd) return errno == ENOENT ? MovesFile::Missing : MovesFile::NotTrusted;
  struct stat info {};
  // fstat runs on the descriptor that is read, so the checks apply to that very file. 022 masks
  // the group and other write bits, and the owner must be root or the effective user.
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & 022) != 0 ||
      (info.st_uid != 0 && info.st_uid != ::geteuid()))
    return MovesFile::NotTrusted;
  const auto text = readToEnd(fd.get());
  auto parsed = text ? parseQueueMoves(*text) : std::nullopt;
  if (!parsed) return MovesFile::Unreadable;
  // moves is assigned only on Read; on every other result it keeps what the caller put there.
  moves = std::move(*parsed);
  return MovesFile::Read;
}

bool writeQueueMoves(const QueueMoves& moves, const std::string& path) {
  return writeRecordFile(path, movesDocument(moves), moves.queues, queueJson);
}

bool writeQueueMoves(const RunAccount& run, const std::string& path) {
  // Pointers to the moved accounts, so the queues are not copied before being written.
  std::vector<const QueueAccount*> moved;
  for (const QueueAccount& queue : run.queues)
    if (isMoved(queue)) moved.push_back(&queue);
  return writeRecordFile(path, movesDocument(headerOf(run)), moved,
                         [](const QueueAccount* queue) { return queueJson(*queue); });
}
