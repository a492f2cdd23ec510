/*
 * Runs deleteInstalledFiles with deletion off against a scratch install directory made by mkdtemp.
 * It puts a few package files and a dangling link there, points state.installDir and state.logFile
 * at them, and reads the log back. It then checks that the expected report lines are present and
 * that every file is still there.
 */
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "driver/foundation/state.h"
#include "uninstall/deinstall.h"

namespace fs = std::filesystem;

namespace {

// With deletion off nothing goes, and each listed path that exists reports
// "OK." (the filter link in /usr/bin is only looked at, never changed).
TEST(DeleteInstalledFiles, WithDeletionOffOnlyReports) {
  char pattern[] = "/tmp/installed_files_test.XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  for (const char* dir : {"bin", "etc", "ppd"}) fs::create_directories(root / dir);
  for (const char* file : {"plovaInfo4.0", "bin/setup", "etc/UNINSTALLPLOVA", "ppd/a.ppd.gz"})
    std::ofstream(root / file) << "x\n";
  fs::create_symlink(root / "gone", root / "plova");  // dangling: counts as missing

  // The shared state and the working directory are saved because deleteInstalledFiles chdirs into
  // installDir and writes to state.logFile.
  const std::string savedDir = state.installDir;
  const fs::path savedCwd = fs::current_path();
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  state.installDir = root;
  state.logFile = log;
  deleteInstalledFiles(0, manifestPaths({}, state.installDir, ""));
  // Everything is restored before any expectation runs, so a failing check cannot leave the
  // globals pointing at the scratch directory.
  state.logFile = nullptr;
  state.installDir = savedDir;
  fs::current_path(savedCwd);

  // The same tmpfile stream was written by the call, so it is rewound to the start before reading.
  std::rewind(log);
  std::string text;
  for (int c; (c = std::fgetc(log)) != EOF;) text += static_cast<char>(c);
  std::fclose(log);
  const std::string d = root.string();
  // Each line is searched for anywhere in the log, so the order is not checked. A listed path that
  // is missing reports "Not possible!" and one that exists reports "OK.".
  for (const std::string& line : {
           "Deleting file: '" + d + "/plova' - Not possible!\n",
           "Deleting file: '" + d + "/plovaInfo4.0' - OK.\n",
           "Deleting file: '" + d + "/bin/woxgsfilter' - Not possible!\n",
           "Deleting file: '" + d + "/etc/UNINSTALLPLOVA' - OK.\n",
           "Deleting file: '" + d + "/bin/setup' - OK.\n",
           "Deleting file: '" + d + "/bin/nc' - Not possible!\n",
           "Deleting directory: '" + d + "/Default' - Not possible!\n",
           "Deleting directory: '" + d + "/ppd' - OK.\n",
           "Deleting directory: '" + d + "/bin' - OK.\n",
       })
    EXPECT_NE(text.find(line), std::string::npos) << line << "in:\n" << text;
  // With doDelete 0, the tree contents, a plain file and the dangling link are all still in place.
  EXPECT_TRUE(fs::exists(root / "ppd/a.ppd.gz"));
  EXPECT_TRUE(fs::exists(root / "bin/setup"));
  EXPECT_TRUE(fs::is_symlink(root / "plova"));
  fs::remove_all(root);
}

}  // namespace
