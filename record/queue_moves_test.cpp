/*
 * Checks that a run's moves keep only its moved queues, in order, and read back as written. Also
 * checks that entries lacking rollback fields are dropped. Finally checks that readQueueMoves
 * believes only a regular file owned by root or the running user and writable by no one else.
 */
#include "record/queue_moves.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/unit_support.h"

using unit_test::readFile;
using unit_test::TempDir;
using unit_test::writeFile;

namespace {

// Fills every field a rollback needs, so only the outcome decides whether movesOf keeps the queue.
QueueAccount moved(const char* name, QueueOutcome outcome = QueueOutcome::Moved) {
  QueueAccount q;
  q.name = name;
  q.ppd = std::string("/etc/cups/ppd/") + name + ".ppd";
  q.oldModel = "\"Velor Lumen 1580n PS\"";
  q.oldVersion = 1;
  q.newPpd = "/usr/share/ppd/kwo/x.ppd.gz";
  q.backup = std::string("/usr/share/") + name + ".ppd.rpmsave";
  q.ppdChecksum = "aa";
  q.backupChecksum = "bb";
  q.outcome = outcome;
  return q;
}

TEST(QueueMoves, HoldTheMovedQueuesOfARunAndReadBackAsWritten) {
  RunAccount run;
  run.mode = "install";
  run.started = "2026-12-12T14:45:29Z";
  run.scheduler = "CUPS";
  run.cupsVersion = 2420;
  run.installDir = "/opt/kwo";
  run.queues = {moved("Q1"), moved("Q2", QueueOutcome::NoNewPpd), moved("Q3", QueueOutcome::Declined), moved("Q4")};

  const QueueMoves moves = movesOf(run);
  // Q1 and Q4 are Moved; the NoNewPpd and Declined queues are left out.
  ASSERT_EQ(moves.queues.size(), 2u);
  const auto read = parseQueueMoves(queueMovesText(moves));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->started, "2026-12-12T14:45:29Z");
  EXPECT_EQ(read->mode, "install");
  EXPECT_EQ(read->scheduler, "CUPS");
  EXPECT_EQ(read->cupsVersion, 2420);
  EXPECT_EQ(read->installDir, "/opt/kwo");
  ASSERT_EQ(read->queues.size(), 2u);
  // Index 1 is Q4: the run's order is kept after filtering.
  const QueueAccount& q4 = read->queues[1];
  EXPECT_EQ(q4.name, "Q4");
  EXPECT_EQ(q4.ppd, "/etc/cups/ppd/Q4.ppd");
  EXPECT_EQ(q4.oldVersion, 1);
  EXPECT_EQ(q4.backup, "/usr/share/Q4.ppd.rpmsave");
  EXPECT_EQ(q4.ppdChecksum, "aa");
  EXPECT_EQ(q4.backupChecksum, "bb");

  // Written straight from the run's account, the file is the same.
  TempDir dir;
  ASSERT_TRUE(writeQueueMoves(run, dir / "moves.json"));
  // Streaming the queues from the run gives the same bytes as the text of movesOf.
  EXPECT_EQ(readFile(dir / "moves.json"), queueMovesText(moves));
}

TEST(QueueMoves, AnEntryWithoutWhatARollbackNeedsIsLeftOut) {
  const auto read = parseQueueMoves(R"({"queues": [
      {"name": "Q1", "ppd": "/etc/cups/ppd/Q1.ppd", "backup": "/b", "ppdChecksum": "a", "backupChecksum": "b"},
      {"name": "Q2", "ppd": "/etc/cups/ppd/Q2.ppd", "backup": null, "ppdChecksum": "a", "backupChecksum": "b"},
      {"name": "Q3", "ppd": "/etc/cups/ppd/Q3.ppd", "backup": "/b", "ppdChecksum": 7, "backupChecksum": "b"},
      "Q4"]})");
  ASSERT_TRUE(read);
  // Q2's null backup, Q3's numeric checksum and the bare string "Q4" each fail queueFrom.
  ASSERT_EQ(read->queues.size(), 1u);
  EXPECT_EQ(read->queues[0].name, "Q1");
  // Text that is not an object, a "queues" that is no array, cut-off text and non-JSON all give no
  // moves.
  for (const char* text : {"", "[]", "{\"queues\": {}}", "{\"queues\": [", "not json"})
    EXPECT_FALSE(parseQueueMoves(text)) << text;
}

TEST(QueueMoves, OnlyAFileOfRootsAloneIsBelieved) {
  TempDir dir;
  const std::string text = queueMovesText(QueueMoves{"t", "install", "CUPS", 2420, "/opt/kwo", {moved("Q1")}});
  struct Case {
    const char* what;
    void (*lay)(const std::string& path, const std::string& text);
    MovesFile expected;
  };
  // The table writes each file as the user running the test, and readQueueMoves accepts that user
  // as owner.
  const Case cases[] = {
      {"root's, 0644", [](const std::string& p, const std::string& t) { writeFile(p, t); }, MovesFile::Read},
      {"missing", [](const std::string&, const std::string&) {}, MovesFile::Missing},
      {"group-writable",
       [](const std::string& p, const std::string& t) {
         writeFile(p, t);
         ::chmod(p.c_str(), 0664);
       },
       MovesFile::NotTrusted},
      {"another user's",
       [](const std::string& p, const std::string& t) {
         writeFile(p, t);
         // Giving a file to another user needs root, so the test aborts when it runs unprivileged
         // rather than passing unchecked.
         if (::chown(p.c_str(), 65534, 65534) != 0) std::abort();
       },
       MovesFile::NotTrusted},
      {"a link to root's file",
       [](const std::string& p, const std::string& t) {
         writeFile(p + ".real", t);
         // The link's target would pass every check; the link itself is refused.
         if (::symlink((p + ".real").c_str(), p.c_str()) != 0) std::abort();
       },
       MovesFile::NotTrusted},
      {"no such document", [](const std::string& p, const std::string&) { writeFile(p, "{}"); }, MovesFile::Unreadable},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A fresh name for each case, so no case sees another's file.
    const std::string path = dir / ("moves" + std::to_string(++n));
    c.lay(path, text);
    QueueMoves moves;
    EXPECT_EQ(readQueueMoves(path, moves), c.expected) << c.what;
    if (c.expected == MovesFile::Read) {
      EXPECT_EQ(moves.queues.size(), 1u);
    }
  }
}

}  // namespace
