/*
 * Checks that logLine ends each text with exactly one newline and writes the text without
 * formatting it. Also checks that openLogFile replaces whatever stands at the log's name rather
 * than writing through it.
 */
#include "driver/foundation/log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "driver/foundation/state.h"
#include "tests/unit_support.h"

namespace {

// Points state.logFile at a temporary file, logs the texts and reads everything back.
std::string logged(std::initializer_list<std::string_view> texts) {
  std::FILE* file = std::tmpfile();
  state.logFile = file;
  for (auto t : texts) logLine(t);
  // Detached before reading, so that a later logLine cannot write into the file this helper
  // closes.
  state.logFile = nullptr;
  std::rewind(file);
  std::string all;
  for (int c; (c = std::fgetc(file)) != EOF;) all += static_cast<char>(c);
  std::fclose(file);
  return all;
}

}  // namespace

TEST(LogLine, EndsEveryTextWithExactlyOneNewline) {
  EXPECT_EQ(logged({"New installation"}), "New installation\n");
  EXPECT_EQ(logged({"Upgrade Mode = 2.\n"}), "Upgrade Mode = 2.\n");
  EXPECT_EQ(logged({text(Msg::NotRoot)}), "\n\n\tYou must be root to be able\n\tto install Plova!\n\n\tSorry!\n");
  // Only the second text shows, because an empty text writes nothing at all.
  EXPECT_EQ(logged({"", "x"}), "x\n");  // an empty text writes nothing
}

TEST(LogLine, FormatsNothingItself) {
  EXPECT_EQ(logged({"100%s %d"}), "100%s %d\n");
}

// The log is a fresh file renamed into place: a link at its name is
// replaced, never written through; a last run's log keeps its mode.
TEST(OpenLogFile, ReplacesWhatStandsAtItsNameAndWritesLineByLine) {
  unit_test::TempDir dir;
  unit_test::writeFile(dir / "victim", "keep\n");
  // The log's name is planted as a link to another file, which must stay unchanged.
  ASSERT_EQ(::symlink((dir / "victim").c_str(), (dir / "log").c_str()), 0);
  clearState();
  state.logPath = dir / "log";
  ASSERT_EQ(openLogFile(0), 1);
  logLine("first");
  EXPECT_EQ(unit_test::readFile(dir / "log"), "first\n");  // flushed at once
  closeLogFile();
  EXPECT_EQ(unit_test::readFile(dir / "victim"), "keep\n");
  struct stat info {};
  ASSERT_EQ(::lstat((dir / "log").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));

  // A narrowed mode on the last run's log must carry over to the new file.
  ASSERT_EQ(::chmod((dir / "log").c_str(), 0600), 0);
  state.logPath = dir / "log";
  ASSERT_EQ(openLogFile(0), 1);
  closeLogFile();
  ASSERT_EQ(::lstat((dir / "log").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  // The new log starts with the closing line, so it was created empty and not appended to.
  EXPECT_EQ(unit_test::readFile(dir / "log").rfind("Finishing Plova 4.0-0 installation : ", 0), 0u);
  clearState();
}
