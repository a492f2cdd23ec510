/*
 * Tests how a PPD file's backup is named, how savePpdBackup copies a queue's PPD there, and how
 * copyNewPpd puts a new PPD in the queue's place. Both functions run the copy command held in
 * state.cmdCp and log what they did with its result, so each test captures the log and compares
 * its exact text. copyNewPpd is checked to replace the PPD only when the backup holds it and the
 * copy is whole, to keep the file's mode, and to pass paths with shell characters as plain names.
 */
#include "queues/queue_update.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "driver/foundation/format.h"
#include "driver/foundation/state.h"
#include "tests/unit_support.h"

using unit_test::CapturedLog;
using unit_test::readFile;
using unit_test::TempDir;
using unit_test::writeFile;

// The cases pin the rule: the search directory is cut before its first "ppd", even inside a longer
// name such as "ppdfiles", and the PPD's file name plus ".rpmsave" is appended. With no "ppd" in
// it, the whole directory is joined with no slash added, as "kwoq1.ppd.rpmsave" shows.
TEST(BackupPath, NamedAfterThePpdFileItSaves) {
  struct Case {
    const char* searchDir;
    const char* ppdPath;
    const char* backup;
  } cases[] = {
      {"/usr/share/ppd/kwo", "/etc/cups/ppd/q1.ppd", "/usr/share/q1.ppd.rpmsave"},
      {"/usr/share/ppd/kwo", "/etc/cups/ppd/q1.ppd.O", "/usr/share/q1.ppd.O.rpmsave"},
      {"/usr/share/cups/model/kwo", "/etc/cups/ppd/q1.ppd", "/usr/share/cups/model/kwoq1.ppd.rpmsave"},
      {"/opt/ppd/a/ppd/b", "/etc/cups/ppd/q.ppd", "/opt/q.ppd.rpmsave"},
      {"/usr/share/ppdfiles", "/opt/cups/etc/cups/ppd/x.ppd", "/usr/share/x.ppd.rpmsave"},
  };
  for (const auto& c : cases) EXPECT_EQ(backupPath(c.searchDir, c.ppdPath), c.backup) << c.ppdPath;
}

class PpdBackup : public ::testing::Test {
 protected:
  // Both functions run whatever state.cmdCp holds, and the table test below changes it, so each
  // test starts from a plain cp.
  void SetUp() override { state.cmdCp = "cp"; }
  TempDir dir_;
};

TEST_F(PpdBackup, CopiesThePpdAndLogsTheStatus) {
  const std::string ppd = dir_ / "cups/it's a queue.ppd";
  writeFile(ppd, "old ppd\n");
  CapturedLog log;
  // Cutting the search directory before "ppd" leaves dir_, so the backup lands directly in it. The
  // name's quote and spaces must reach cp as one argument.
  EXPECT_EQ(savePpdBackup(dir_ / "ppd/kwo", ppd, "it's a queue"), 1);
  const std::string backup = dir_ / "it's a queue.ppd.rpmsave";
  EXPECT_EQ(readFile(backup), "old ppd\n");
  EXPECT_EQ(log.text(), "saving " + ppd + " to " + backup + ": result=0\n");
}

TEST_F(PpdBackup, ADirectoryInTheWayOrAMissingPpdIsAFailedBackup) {
  const std::string ppd = dir_ / "cups/q1.ppd";
  writeFile(ppd, "old ppd\n");
  // A directory at the backup's name must not make cp copy into it as q1.ppd.
  std::filesystem::create_directories(dir_ / "q1.ppd.rpmsave");
  CapturedLog log;
  EXPECT_EQ(savePpdBackup(dir_ / "ppd/kwo", ppd, "q1"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "q1.ppd.rpmsave/q1.ppd"));
  EXPECT_NE(log.text().find("Backup of " + ppd + " failed: the PPD of printer q1 is not replaced."),
            std::string::npos);
  EXPECT_EQ(savePpdBackup(dir_ / "ppd/kwo", dir_ / "cups/missing.ppd", "missing"), 0);
  // 256 is exit status 1 in wait-status form (1 << 8), the same value the command false gives in
  // the table test.
  EXPECT_NE(log.text().find(": result=256\n"), std::string::npos) << log.text();
}

TEST_F(PpdBackup, CopyNewPpdQuotesItsPaths) {
  const std::string out = dir_ / "new $(touch pwned).ppd";
  writeFile(out, "new ppd\n");
  const std::string ppd = dir_ / "x;touch pwned.ppd";
  writeFile(ppd, "old ppd\n");
  // copyNewPpd replaces only a PPD that its backup holds, so the backup gets the same text.
  writeFile(dir_ / "backup", "old ppd\n");
  CapturedLog log;
  // An injected command would run in the working directory: make it ours.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  EXPECT_EQ(copyNewPpd(ppd, out, dir_ / "backup"), 1);
  // Restored before the checks so that later tests run from the usual directory.
  std::filesystem::current_path(cwd);
  EXPECT_EQ(readFile(ppd), "new ppd\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "pwned"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "pwned.ppd"));
  EXPECT_EQ(log.text(), "Copying " + out + " to " + ppd + ": result=0\n");
}

// The queue's PPD is replaced whole or not at all, and only while its backup
// holds it; it keeps its own mode; no fresh file is left either way.
TEST_F(PpdBackup, TheQueuesPpdIsReplacedOnlyByAWholeCopyWithAGoodBackup) {
  const std::string ppd = dir_ / "ppd/q1.ppd";
  const std::string out = dir_ / "out.ppd";
  const std::string backup = dir_ / "q1.ppd.rpmsave";
  writeFile(out, "new ppd\n");
  struct Case {
    const char* what;
    const char* backup;  // nullptr: none
    const char* cp;      // the copy command
    const char* logged;
  } cases[] = {
      {"backup differs", "other\n", "cp", ": result=-1\n" "%s is left as it was: its backup does not hold it.\n"},
      {"no backup", nullptr, "cp", ": result=-1\n" "%s is left as it was: its backup does not hold it.\n"},
      {"copy fails", "old ppd\n", "false", ": result=256\n" "%s is left as it was: the copy command failed.\n"},
      {"copy cut short", "old ppd\n", "sh -c 'head -c 3 \"$2\" >\"$3\"' cut",
       ": result=-1\n" "%s is left as it was: the copy does not hold what was copied.\n"},
      {"replaced", "old ppd\n", "cp", ": result=0\n"},
  };
  for (const auto& c : cases) {
    writeFile(ppd, "old ppd\n");
    ::chmod(ppd.c_str(), 0640);
    std::filesystem::remove(backup);
    if (c.backup) writeFile(backup, c.backup);
    state.cmdCp = c.cp;
    CapturedLog log;
    const bool replaced = std::string(c.what) == "replaced";
    EXPECT_EQ(copyNewPpd(ppd, out, backup), replaced ? 1 : 0) << c.what;
    EXPECT_EQ(log.text(), "Copying " + out + " to " + ppd + format(c.logged, ppd)) << c.what;
    EXPECT_EQ(readFile(ppd), replaced ? "new ppd\n" : "old ppd\n") << c.what;
    EXPECT_EQ(std::filesystem::status(ppd).permissions(), static_cast<std::filesystem::perms>(0640)) << c.what;
    // Only the PPD itself remains in its directory: no fresh file is left behind, whether the copy
    // was committed or not.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "ppd"), {}), 1) << c.what;
  }
}
