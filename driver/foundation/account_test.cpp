/*
 * Tests for the run account. The fixture empties the global account before and after each test, so
 * the notes of one test never reach another. The tests cover which writes count as installs, how
 * noteQueue folds the pending notes into each queue's entry, which queues count as declined, and
 * how a failure is logged and noted.
 */
#include "driver/foundation/account.h"

#include <gtest/gtest.h>

#include "tests/unit_support.h"


namespace {

class Account : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    account = RunAccount{};
  }
  void TearDown() override {
    account = RunAccount{};
    TempDirTest::TearDown();
  }
};

// Passed to noteWrites as the ignored line, so a change in the date line alone does not count.
bool isDateLine(std::string_view line) { return line.starts_with("# dated: "); }

TEST_F(Account, AFileCountsAsInstalledOnlyWhenItsContentChanged) {
  write(path("same"), "x\n");
  write(path("changed"), "x\n");
  write(path("dated"), "# dated: Mon\nrm x\n");
  write(path("redated"), "# dated: Mon\nrm x\n");
  const std::vector<std::string> paths = {path("same"), path("changed"), path("new"), path("dated"),
                                          path("redated"), path("never")};
  // "same" gets its old content back; "new" had no checksum before; "dated" differs only in its
  // date line; "redated" also changes its rm line; "never" is never written, so it has no checksum
  // after either. Only "changed", "new" and "redated" qualify.
  const int result = noteWrites(paths, [&] {
    write(path("same"), "x\n");
    write(path("changed"), "y\n");
    write(path("new"), "x\n");
    write(path("dated"), "# dated: Tue\nrm x\n");
    write(path("redated"), "# dated: Tue\nrm y\n");
    return 7;
  }, isDateLine);
  // noteWrites passes the step's own result back.
  EXPECT_EQ(result, 7);
  EXPECT_EQ(account.filesInstalled, (std::vector<std::string>{path("changed"), path("new"), path("redated")}));

  // Written again, identically: nothing more, and nothing twice.
  noteWrites(paths, [&] { write(path("changed"), "y\n"); }, isDateLine);
  // Already listed, so the count stays 3.
  noteFileInstalled(path("new"));
  EXPECT_EQ(account.filesInstalled.size(), 3u);
}

PList printer(const char* name, const char* ppd) {
  PList p;
  p.queueName = *QueueName::from(name);
  p.ppdPath = ppd;
  p.model = "\"Velor Lumen 1580n PS\"";
  return p;
}

TEST_F(Account, AQueueIsNotedWithWhatTheUpdateFoundForIt) {
  write(path("Q1.ppd"), "*% Plova version: 2\n");
  write(path("Q1.ppd.rpmsave"), "*% Plova version: 1\n");
  OptList defaults;
  initOptList(&defaults);
  addOptList(&defaults, new OptList{"PageSize", "A4"});
  addOptList(&defaults, new OptList{"Duplex", "DuplexNoTumble"});

  noteNewPpd("/usr/share/ppd/kwo/new.ppd.gz");
  noteDroppedDefault("InputSlot", "Envelope");
  noteQueue(printer("Q1", path("Q1.ppd").c_str()), QueueOutcome::Moved, path("Q1.ppd.rpmsave"), &defaults);
  // Found but not made into the queue's PPD file: unreadable, a failure.
  noteNewPpd("/usr/share/ppd/kwo/broken.ppd");
  // Pending still holds broken.ppd from the line before, so this NoNewPpd becomes Unreadable and
  // is noted as a failure.
  noteQueue(printer("Q2", "/etc/cups/ppd/Q2.ppd"), QueueOutcome::NoNewPpd, "/usr/share/Q2.ppd.rpmsave", &defaults);
  // Pending was emptied by Q2's note, so Q3 keeps NoNewPpd with no new PPD file, and that is no
  // failure.
  noteQueue(printer("Q3", "/etc/cups/ppd/Q3.ppd"), QueueOutcome::NoNewPpd, "/usr/share/Q3.ppd.rpmsave", &defaults);
  freeOptList(&defaults);

  ASSERT_EQ(account.queues.size(), 3u);
  const QueueAccount& q1 = account.queues[0];
  EXPECT_EQ(q1.outcome, QueueOutcome::Moved);
  EXPECT_EQ(q1.oldVersion, 1);
  EXPECT_EQ(q1.oldModel, "\"Velor Lumen 1580n PS\"");
  EXPECT_EQ(q1.newPpd, "/usr/share/ppd/kwo/new.ppd.gz");
  EXPECT_EQ(q1.carried, (Defaults{{"PageSize", "A4"}, {"Duplex", "DuplexNoTumble"}}));
  EXPECT_EQ(q1.dropped, (Defaults{{"InputSlot", "Envelope"}}));
  EXPECT_EQ(q1.ppdChecksum, checksumOf("*% Plova version: 2\n"));
  EXPECT_EQ(q1.backupChecksum, checksumOf("*% Plova version: 1\n"));

  EXPECT_EQ(account.queues[1].outcome, QueueOutcome::Unreadable);
  EXPECT_EQ(account.queues[1].newPpd, "/usr/share/ppd/kwo/broken.ppd");
  EXPECT_TRUE(account.queues[1].carried.empty());
  EXPECT_EQ(account.queues[2].outcome, QueueOutcome::NoNewPpd);
  EXPECT_FALSE(account.queues[2].newPpd);
  // The one failure, in the text Msg::QueueNotMoved gives for Q2 and its outcome's name.
  EXPECT_EQ(account.failures, std::vector<std::string>{"printer Q2: unreadable"});
  EXPECT_TRUE(account.movedQueues());
}

TEST_F(Account, QueuesTheUpdateDidNotNoteWereDeclined) {
  PList* list = new PList(printer("Q1", "/etc/cups/ppd/Q1.ppd"));
  initPList(list);
  addPList(list, new PList(printer("Q2", "/etc/cups/ppd/Q2.ppd")));
  addPList(list, new PList(printer("Q2", "/etc/cups/ppd/Q2.ppd.O")));
  // Q2 is noted first, so it stays first; the declined ones follow in list order.
  noteQueue(*list->next, QueueOutcome::Moved, std::nullopt, nullptr);
  noteDeclinedQueues(list, 3);
  freePList(list);
  delete list;

  ASSERT_EQ(account.queues.size(), 3u);
  EXPECT_EQ(account.queues[0].ppd, "/etc/cups/ppd/Q2.ppd");
  EXPECT_EQ(account.queues[1].ppd, "/etc/cups/ppd/Q1.ppd");
  EXPECT_EQ(account.queues[1].outcome, QueueOutcome::Declined);
  // Same name as the moved Q2 but another PPD file, so it counts as declined.
  EXPECT_EQ(account.queues[2].ppd, "/etc/cups/ppd/Q2.ppd.O");
  EXPECT_EQ(account.queues[2].outcome, QueueOutcome::Declined);
}

TEST_F(Account, AFailureIsLoggedAsItIsAndNotedAsOneLine) {
  logFailure("Copying file a to b.  : WRONG!!!");
  logFailure("Link 1: x linked to y.\n: WRONG!!!");
  // The log keeps the line break as written; the noted failure joins both lines with a space.
  EXPECT_EQ(logged(), "Copying file a to b.  : WRONG!!!\nLink 1: x linked to y.\n: WRONG!!!\n");
  EXPECT_EQ(account.failures,
            (std::vector<std::string>{"Copying file a to b.  : WRONG!!!", "Link 1: x linked to y. : WRONG!!!"}));
}

}  // namespace
