/*
 * Exercises restoreQueue, restoreQueues and movesLeft on files in a temporary directory. The
 * fixture resets the global account before and after each test, so queues and failures never carry
 * over. movedQueue writes the state right after an installation: a version 2 PPD file, a version 1
 * backup, and both checksums.
 */
#include "rollback/restore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/unit_support.h"


namespace {

class Restore : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // restoreQueues appends to this global account and restoreQueue's failures land in it, so each
    // test starts empty.
    account = RunAccount{};
  }
  void TearDown() override {
    account = RunAccount{};
    TempDirTest::TearDown();
  }

  // A queue as an installation left it: its PPD file the new one, its
  // backup the old one, both recorded by their checksums.
  QueueAccount movedQueue(const std::string& name) {
    write(path(name + ".ppd"), "*% Plova version: 2\n" + name + "\n");
    ::chmod(path(name + ".ppd").c_str(), 0640);
    write(path(name + ".ppd.rpmsave"), "*% Plova version: 1\n" + name + "\n");
    QueueAccount q;
    q.name = name;
    q.ppd = path(name + ".ppd");
    q.backup = path(name + ".ppd.rpmsave");
    // The checksums are taken after writing, so unchanged files match.
    q.ppdChecksum = checksumOf(read(q.ppd));
    q.backupChecksum = checksumOf(read(*q.backup));
    return q;
  }
};

TEST_F(Restore, PutsTheBackupBackWithThePpdFilesAttributes) {
  const QueueAccount q = movedQueue("Q1");
  EXPECT_EQ(restoreQueue(q), QueueOutcome::Restored);
  // The contents are now the backup's, while the mode stays the replaced file's 0640.
  EXPECT_EQ(read(q.ppd), "*% Plova version: 1\nQ1\n");
  EXPECT_EQ(modeOf(q.ppd), 0640u);
  EXPECT_TRUE(Contains(logged(), "Printer Q1: " + q.ppd + " restored from " + *q.backup + ".\n"));
}

TEST_F(Restore, LeavesAQueueAloneUnlessItsPpdAndBackupAreThoseOfTheInstallation) {
  struct Case {
    const char* what;
    void (*change)(const QueueAccount& q);
    QueueOutcome expected;
  };
  const Case cases[] = {
      {"PPD changed since", [](const QueueAccount& q) { unit_test::writeFile(q.ppd, "*% Plova version: 2\nA3\n"); },
       QueueOutcome::ChangedSince},
      {"PPD gone", [](const QueueAccount& q) { ::unlink(q.ppd.c_str()); }, QueueOutcome::ChangedSince},
      {"PPD now a link to the same content",
       [](const QueueAccount& q) {
         // Identical content behind a link still counts as changed, since only a regular file at
         // the PPD's name is replaced.
         std::filesystem::rename(q.ppd, q.ppd + ".real");
         if (::symlink((q.ppd + ".real").c_str(), q.ppd.c_str()) != 0) std::abort();
       },
       QueueOutcome::ChangedSince},
      {"backup changed", [](const QueueAccount& q) { unit_test::writeFile(*q.backup, "other\n"); },
       QueueOutcome::BackupFailed},
      {"backup gone", [](const QueueAccount& q) { ::unlink(q.backup->c_str()); }, QueueOutcome::BackupFailed},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets a fresh queue, Q1 to Q5, so one change never affects another.
    const QueueAccount q = movedQueue("Q" + std::to_string(++n));
    c.change(q);
    // A removed PPD file leaves nothing to compare afterwards.
    const bool hadPpd = std::filesystem::exists(q.ppd);
    const std::string ppdBefore = hadPpd ? read(q.ppd) : "";
    EXPECT_EQ(restoreQueue(q), c.expected) << c.what;
    if (hadPpd) {
      // Every refusal leaves the PPD file byte for byte as it was.
      EXPECT_EQ(read(q.ppd), ppdBefore) << c.what;
    }
  }
}

TEST_F(Restore, NotesEachQueueAndKeepsTheMovesOfThoseLeftAlone) {
  QueueMoves moves;
  moves.queues = {movedQueue("Q1"), movedQueue("Q2"), movedQueue("Q3")};
  // Q2's changed PPD gives ChangedSince, and Q3's missing backup gives BackupFailed.
  write(moves.queues[1].ppd, "changed\n");
  ::unlink(moves.queues[2].backup->c_str());
  EXPECT_EQ(restoreQueues(moves), 1);
  ASSERT_EQ(account.queues.size(), 3u);
  EXPECT_EQ(account.queues[0].outcome, QueueOutcome::Restored);
  EXPECT_EQ(account.queues[1].outcome, QueueOutcome::ChangedSince);
  EXPECT_EQ(account.queues[2].outcome, QueueOutcome::BackupFailed);
  // Only the backup failure counts as a failure of the run; changed-since does not.
  EXPECT_EQ(account.failures.size(), 1u);

  std::vector<std::string> left;
  for (const QueueAccount& q : movesLeft(moves, account).queues) left.push_back(q.name);
  // Restored Q1 is dropped, and Q2 and Q3 stay in their original order.
  EXPECT_EQ(left, (std::vector<std::string>{"Q2", "Q3"}));
}

}  // namespace
