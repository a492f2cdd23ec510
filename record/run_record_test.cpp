/*
 * Checks the run record's member order and values, and its handling of a stopped run and of a byte
 * that is not UTF-8. Also checks that writeRunRecord keeps the previous record as ".1" while
 * writing a new file. The writing tests look at inodes, modes and symbolic links to show that the
 * record is replaced by rename and that a link at its name is neither followed nor copied.
 */
#include "record/run_record.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "record/json.h"
#include "tests/unit_support.h"

using unit_test::readFile;
using unit_test::TempDir;
using unit_test::writeFile;

namespace {

RunAccount sampleRun() {
  RunAccount run;
  run.mode = "upgrade";
  run.started = "2026-12-12T14:45:29Z";
  run.ended = "2026-12-12T14:45:31Z";
  run.scheduler = "CUPS";
  run.cupsVersion = 2420;
  run.installDir = "/opt/kwo";
  run.filesInstalled = {"/opt/kwo/etc/UNINSTALLPLOVA"};
  QueueAccount q;
  q.name = "Q1";
  q.ppd = "/etc/cups/ppd/Q1.ppd";
  q.oldModel = "\"Velor Lumen 1580n PS\"";
  q.oldVersion = 1;
  q.newPpd = "/usr/share/ppd/kwo/Velor_Lumen_1580n-PS.ppd.gz";
  q.carried = {{"PageSize", "A4"}, {"Duplex", "DuplexNoTumble"}};
  q.dropped = {{"InputSlot", "Envelope"}};
  q.backup = "/usr/share/Q1.ppd.rpmsave";
  q.outcome = QueueOutcome::Moved;
  // Set only to show that the run record, unlike the moves file, leaves checksums out: the dump
  // below has none.
  q.ppdChecksum = "not in the record";
  run.queues.push_back(q);
  QueueAccount q2;
  q2.name = "Q2";
  q2.ppd = "/etc/cups/ppd/Q2.ppd";
  // A queue with no new PPD and no backup, whose members must come out as null.
  q2.outcome = QueueOutcome::NoNewPpd;
  run.queues.push_back(q2);
  return run;
}

TEST(RunRecord, HoldsTheAgreedFieldsInOrder) {
  const auto record = parseJsonObject(runRecordText(sampleRun()));
  ASSERT_TRUE(record);
  std::vector<std::string> keys;
  for (const auto& [key, value] : record->items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"package", "version", "program", "mode", "started", "ended",
                                            "scheduler", "cupsVersion", "installDir", "completed", "stopReason",
                                            "filesInstalled", "failures", "queues", "queuesDeleted",
                                            "filesRemoved"}));
  EXPECT_EQ((*record)["package"], "Plova");
  EXPECT_EQ((*record)["version"], "4.0-0");
  // Expects "setup" although sampleRun never sets program.
  EXPECT_EQ((*record)["program"], "setup");
  EXPECT_EQ((*record)["mode"], "upgrade");
  EXPECT_EQ((*record)["cupsVersion"], 2420);
  EXPECT_EQ((*record)["completed"], true);
  EXPECT_TRUE((*record)["stopReason"].is_null());
  EXPECT_EQ((*record)["failures"], Json::array());

  const Json& q1 = (*record)["queues"][0];
  // Compared as compact text, so the member order and every value of a queue entry are checked at
  // once.
  EXPECT_EQ(q1.dump(), R"({"name":"Q1","ppd":"/etc/cups/ppd/Q1.ppd","oldModel":"\"Velor Lumen 1580n PS\"",)"
                       R"("oldVersion":1,"newPpd":"/usr/share/ppd/kwo/Velor_Lumen_1580n-PS.ppd.gz",)"
                       R"("carried":{"PageSize":"A4","Duplex":"DuplexNoTumble"},"dropped":{"InputSlot":"Envelope"},)"
                       R"("backup":"/usr/share/Q1.ppd.rpmsave","outcome":"moved"})");
  const Json& q2 = (*record)["queues"][1];
  EXPECT_TRUE(q2["newPpd"].is_null());
  EXPECT_TRUE(q2["backup"].is_null());
  EXPECT_EQ(q2["outcome"], "no new PPD");
}

TEST(RunRecord, AStoppedRunSaysWhyAndALatin1NameStaysValidJson) {
  RunAccount run = sampleRun();
  run.stopReason = "no foomatic-rip program found";
  run.queues[0].oldModel = "\"Velor L\xfcmen\"";
  const auto record = parseJsonObject(runRecordText(run));
  ASSERT_TRUE(record);
  EXPECT_EQ((*record)["completed"], false);
  EXPECT_EQ((*record)["stopReason"], "no foomatic-rip program found");
  // The byte that is not UTF-8 is replaced, not refused, so the record still parses.
  EXPECT_EQ((*record)["queues"][0]["oldModel"], "\"Velor L\xef\xbf\xbdmen\"");
}

TEST(RunRecord, ThePreviousRecordIsKeptAsDotOneAndTheNewOneIsAFreshFile) {
  TempDir dir;
  const std::string path = dir / "record.json";
  RunAccount first = sampleRun();
  ASSERT_TRUE(writeRunRecord(first, path));
  struct stat before {};
  ::stat(path.c_str(), &before);
  // With no earlier file to take attributes from, the new record gets 0644.
  EXPECT_EQ(before.st_mode & 07777, 0644u);
  // No earlier record existed, so none is copied.
  EXPECT_FALSE(std::filesystem::exists(path + ".1"));

  RunAccount second = sampleRun();
  second.mode = "deinstall";
  ASSERT_TRUE(writeRunRecord(second, path));
  struct stat after {};
  ::stat(path.c_str(), &after);
  // A different inode shows that a fresh file was renamed into place rather than the old one
  // rewritten.
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(readFile(path + ".1"), runRecordText(first));
  EXPECT_EQ(readFile(path), runRecordText(second));
}

TEST(RunRecord, ALinkPlantedAtTheRecordsNameIsNeitherFollowedNorCopied) {
  TempDir dir;
  writeFile(dir / "secret", "not for .1\n");
  ASSERT_EQ(::symlink((dir / "secret").c_str(), (dir / "record.json").c_str()), 0);
  ASSERT_TRUE(writeRunRecord(sampleRun(), dir / "record.json"));
  // The link is not a regular file, so nothing is copied to ".1", and its target is left
  // untouched.
  EXPECT_FALSE(std::filesystem::exists(dir / "record.json.1"));
  EXPECT_EQ(readFile(dir / "secret"), "not for .1\n");
  // The rename replaced the link itself with the new record.
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "record.json"));
}

}  // namespace
