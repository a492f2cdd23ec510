/*
 * Pins summaryText's exact output for a full install run and for upgrade, stopped, removal and
 * rollback runs. queue() builds a QueueAccount whose PPD and backup paths derive from the name and
 * a suffix. The expected strings fix the line order, one mention per queue name, and one backup
 * per moved entry.
 */
#include "record/summary.h"

#include <gtest/gtest.h>

namespace {

// Passing ".ppd.O" makes the older-copy entry of the same queue name, with its own backup path.
QueueAccount queue(const char* name, QueueOutcome outcome, const char* ppdSuffix = ".ppd") {
  QueueAccount q;
  q.name = name;
  q.ppd = std::string("/etc/cups/ppd/") + name + ppdSuffix;
  q.outcome = outcome;
  q.backup = std::string("/usr/share/") + name + ppdSuffix + ".rpmsave";
  return q;
}

TEST(Summary, NamesWhatTheRunDidWhatItLeftAloneAndWhereToLook) {
  RunAccount run;
  run.filesInstalled = {"/opt/kwo/plovaInfo4.0", "/opt/kwo/etc/UNINSTALLPLOVA", "/usr/bin/woxgsfilter"};
  // Q_PS appears twice, so the summary names it once but lists both of its backups.
  run.queues = {queue("Q_PS", QueueOutcome::Moved), queue("Q_PS", QueueOutcome::Moved, ".ppd.O"),
                queue("Q_PCL", QueueOutcome::Moved), queue("Q_X", QueueOutcome::NoNewPpd),
                queue("Q_Y", QueueOutcome::Declined), queue("Q_Z", QueueOutcome::BackupFailed)};
  // Q_Y and Q_Z keep their backup paths, yet only moved entries contribute backups, so neither
  // appears.
  run.queues[3].backup.reset();
  run.failures = {"Copying file ppd/*.ppd.gz to /usr/share/ppd/kwo.  : WRONG!!!", "printer Q_Z: backup failed"};
  EXPECT_EQ(summaryText(run, {"/var/log/Plova4.0_UpdateLog", "/var/log/Plova4.0_UpdateRecord.json", true}),
            "Plova 4.0-0 installation completed.\n"
            "  Files installed: 3\n"
            "  Queues moved: Q_PS, Q_PCL\n"
            "  Queues left alone: Q_X (no new PPD), Q_Y (declined), Q_Z (backup failed)\n"
            "  Failures the log records: 2\n"
            "    Copying file ppd/*.ppd.gz to /usr/share/ppd/kwo.  : WRONG!!!\n"
            "    printer Q_Z: backup failed\n"
            "  Log: /var/log/Plova4.0_UpdateLog\n"
            "  Backups: /usr/share/Q_PS.ppd.rpmsave, /usr/share/Q_PS.ppd.O.rpmsave, /usr/share/Q_PCL.ppd.rpmsave\n"
            "  Record: /var/log/Plova4.0_UpdateRecord.json\n");
}

TEST(Summary, OfOtherRuns) {
  struct Case {
    const char* what;
    RunAccount run;
    std::string expected;
  };
  // The "stopped" case leaves the mode unset and still reads "installation", through modeWord's
  // fallback.
  RunAccount again;
  // An upgrade that installed nothing and completed gets the "none" line.
  again.mode = "upgrade";
  RunAccount stopped;
  stopped.stopReason = "no foomatic-rip program found";
  RunAccount removal;
  removal.mode = "deinstall";
  removal.queuesDeleted = {"Q1", "Q2"};
  removal.filesRemoved = {"/opt/kwo/plovaInfo4.0", "/opt/kwo/bin"};
  RunAccount rollback;
  rollback.mode = "rollback";
  rollback.queues = {queue("Q1", QueueOutcome::Restored), queue("Q2", QueueOutcome::ChangedSince)};
  // A completed rollback with no queue entries gets the nothing-to-roll-back note.
  RunAccount nothing;
  nothing.mode = "rollback";
  const Case cases[] = {
      {"nothing new", again, "Plova 4.0-0 upgrade completed.\n  Files installed: none (every file was in place already)\n"},
      {"stopped", stopped, "Plova 4.0-0 installation stopped: no foomatic-rip program found.\n"},
      {"removal", removal,
       "Plova 4.0-0 de-installation completed.\n  Files removed: 2\n  Queues deleted: Q1, Q2\n"},
      {"rollback", rollback,
       "Plova 4.0-0 rollback completed.\n  Queues restored: Q1\n  Queues left alone: Q2 (changed since)\n"},
      {"nothing to roll back", nothing,
       "Plova 4.0-0 rollback completed.\n  No installation that moved queues is recorded: nothing to roll back.\n"},
  };
  // With recordWritten false, every case ends in the log line and the "could not be written" line,
  // with no Backups line because nothing moved.
  for (const Case& c : cases)
    EXPECT_EQ(summaryText(c.run, {"L", "R", false}), c.expected + "  Log: L\n  Record: R could not be written\n")
        << c.what;
}

}  // namespace
