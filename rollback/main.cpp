// rollback: puts every CUPS queue that the last installation of setup that
// moved queues moved back on the PPD file it had before, where the queue's
// PPD file is still the one that installation wrote; then restarts CUPS
// once, writes its run record and prints a summary.
//
// Exit status: 0 when every queue it took was restored or left alone for a
// change since the installation (or there was nothing to roll back), 1 when
// a failure left a queue as it was or the record of moves could not be used,
// 2 when it was not run as root or with an argument.

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "discovery/command_lookup.h"
#include "driver/foundation/account.h"
#include "driver/foundation/log.h"
#include "driver/foundation/state.h"
#include "queues/cups_restart.h"
#include "record/queue_moves.h"
#include "record/run_record.h"
#include "record/summary.h"
#include "rollback/restore.h"

namespace {

// The moves to undo: none when there are none, or when the file recording
// them cannot be believed (the run then stops, saying why).
std::optional<QueueMoves> movesToUndo() {
  QueueMoves moves;
  switch (readQueueMoves(kQueueMovesPath, moves)) {
    case MovesFile::Read: return moves;
    case MovesFile::Missing: logMsg(Msg::RollbackNothing, kQueueMovesPath); return std::nullopt;
    case MovesFile::NotTrusted:
      logFailure(format(text(Msg::RollbackMovesNotTrusted), kQueueMovesPath));
      account.stopReason = text(Msg::StopMovesNotTrusted);
      return std::nullopt;
    case MovesFile::Unreadable:
      logFailure(format(text(Msg::RollbackMovesUnreadable), kQueueMovesPath));
      account.stopReason = text(Msg::StopMovesUnreadable);
      return std::nullopt;
  }
  return std::nullopt;
}

void rollBack(const QueueMoves& moves) {
  account.scheduler = moves.scheduler;
  account.cupsVersion = moves.cupsVersion;
  account.installDir = moves.installDir;
  logMsg(Msg::RollbackOf, static_cast<int>(moves.queues.size()), moves.mode, moves.started);
  // CUPS reads the restored PPD files when it starts again: once, for all.
  if (restoreQueues(moves) > 0) restartCups();

  // What is restored is no longer a move to undo; a queue left alone stays
  // recorded, so that a later rollback still finds it.
  const QueueMoves left = movesLeft(moves, account);
  if (left.queues.empty()) {
    ::unlink(kQueueMovesPath);
  } else {
    writeQueueMoves(left, kQueueMovesPath);
    logMsg(Msg::RollbackMovesKept, kQueueMovesPath);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const bool help = std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0;
    std::fputs(text(Msg::RollbackUsage), help ? stdout : stderr);
    return help && argc == 2 ? 0 : 2;
  }
  clearState();
  state.userId = static_cast<int>(::getuid());
  state.groupId = static_cast<int>(::getgid());
  if (state.userId != 0) {
    std::fputs(text(Msg::RollbackNotRoot), stderr);
    return 2;
  }
  account.program = "rollback";
  account.mode = "rollback";
  account.started = utcTimeNow();
  account.installDir = kDefaultInstallDir;
  state.cmdChcon = findCommand("chcon");
  state.logPath = kRollbackLogPath;
  state.logOpened = openLogFile(state.userId);
  logMsg(Msg::RollbackStartLine, ctimeNow());

  if (const auto moves = movesToUndo()) rollBack(*moves);

  account.ended = utcTimeNow();
  const bool written = writeRunRecord(account, kRunRecordPath);
  std::fputs(summaryText(account, {state.logPath, kRunRecordPath, written}).c_str(), stdout);
  closeLogFile(Msg::RollbackEndLine);
  return account.failures.empty() && account.completed() ? 0 : 1;
}
