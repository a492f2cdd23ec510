/*
 * Tests findInstallation, writeInfoFile and convertInfoFile in a temporary directory. The
 * fixture's find writes the given text to "info", points PLOVAINFO at it and runs
 * findInstallation, so each lookup goes through the first probe. Writing tests set
 * state.installDir to the temporary directory and compare files against expectedInfoFile and the
 * log.
 */
#include "install/info_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/golden.h"
#include "tests/unit_support.h"

namespace {

class InfoFile : public TempDirTest {
 protected:
  // PLOVAINFO is process-wide, so it is unset here or it would steer the tests that follow.
  void TearDown() override {
    ::unsetenv("PLOVAINFO");
    TempDirTest::TearDown();
  }
  // findInstallation on a file named by PLOVAINFO.
  int find(const std::string& contents, std::string& directory, unsigned& version) {
    write(path("info"), contents);
    ::setenv("PLOVAINFO", path("info").c_str(), 1);
    // Cleared so that a value left from an earlier case cannot pass for the expected one.
    directory.clear();
    return findInstallation(directory, version);
  }
};


struct UsrdirCase {
  std::string contents;
  int found;
  std::string directory;
};

TEST_F(InfoFile, UsrdirLineRules) {
  // "USRDIR " is 7 characters, so 7 + 248 = 255 makes the value end exactly at the end of a full
  // part.
  const std::string part248 = "/" + std::string(247, 'p');  // "USRDIR " + value fills a 255 part
  // In "XUSRDIRY/opt/k" the key sits at 1, the scan starts at 8 past 'Y', and the value is
  // "/opt/k". With 250 '#', the first part of 255 ends in "USRDI" and the second holds no key, so
  // nothing is found. In the "more" case the value fills the part, the peek sees 'm', and the
  // value is refused.
  const std::vector<UsrdirCase> cases = {
      {"USRDIR          /opt/kwo\n", 1, "/opt/kwo"},
      {"USRDIR          /opt/kwo/sub dir\n", 1, "/opt/kwo/sub"},  // a blank ends the value
      {"USRDIR=/x\n", 1, "/x"},
      {"USRDIR          /opt/kwo\r\n", 1, "/opt/kwo\r"},  // a CR stays
      {"USRDIR \t\x01\xA0/opt/a\tb\n", 1, "/opt/a\tb"},   // controls and high bytes skipped, tab copied
      {"USRDIR\n", 1, ""},                              // found, without a value
      {"USRDIR", 1, ""},
      {"# USRDIR /from/comment\nUSRDIR /opt/kwo\n", 1, "/from/comment"},
      {"XUSRDIRY/opt/k\n", 1, "/opt/k"},  // the key anywhere; one character after it skipped
      {"USR DIR /opt/kwo\n", 0, ""},
      {"", 0, ""},
      {"USRDIR " + part248 + "\n", 1, part248},  // the longest value that fits a part
      {"USRDIR " + part248 + "\nnext\n", 1, part248},
      {"USRDIR " + part248 + " rest\n", 1, part248},
      {"USRDIR " + part248 + "more\n", 0, ""},  // would be cut: refused
      {std::string(250, '#') + "USRDIR /cut/in/two\n", 0, ""},
      {std::string("USRDIR /opt\0kwo\n", 16), 0, ""},  // would stand for /opt: refused
  };
  for (const UsrdirCase& c : cases) {
    SCOPED_TRACE(c.contents.substr(0, 60));
    std::string directory;
    // The version starts at 7 to show findInstallation overwrites it even on a miss.
    unsigned version = 7;
    EXPECT_EQ(find(c.contents, directory, version), c.found);
    EXPECT_EQ(directory, c.directory);
    EXPECT_EQ(version, c.found ? 1u : static_cast<unsigned>(-1));  // PLOVAINFO: always the first probe
  }
  // Both refusal messages are checked once, over the log of all cases.
  EXPECT_TRUE(Contains(logged(), "The USRDIR value in " + path("info") +
                                  " is longer than its line part of 255 characters; ignored.\n"));
  EXPECT_TRUE(Contains(logged(), "The USRDIR value in " + path("info") +
                                  " holds a NUL byte, which would cut every path made from it; ignored.\n"));
}

TEST_F(InfoFile, PlovainfoThatIsMissingOrTooLongFindsNothing) {
  std::string directory;
  unsigned version = 0;
  ::setenv("PLOVAINFO", path("missing").c_str(), 1);
  EXPECT_EQ(findInstallation(directory, version), 0);
  EXPECT_EQ(version, static_cast<unsigned>(-1));
  ::setenv("PLOVAINFO", ("/" + std::string(255, 'x')).c_str(), 1);
  EXPECT_EQ(findInstallation(directory, version), 0);
  EXPECT_EQ(logged(), "PLOVAINFO names a path longer than 255 characters; ignored.\n");
}

TEST_F(InfoFile, AFileOfAnotherUserIsNotBelieved) {
  std::string directory;
  unsigned version = 0;
  // The file is first found while owned by the test's user, then refused once chown gives it to
  // uid 1000.
  ASSERT_EQ(find(expectedInfoFile("/etc"), directory, version), 1);
  ASSERT_EQ(::chown(path("info").c_str(), 1000, 1000), 0);
  directory.clear();
  EXPECT_EQ(findInstallation(directory, version), 0);
  // probe returns before scanning, so directory stays empty.
  EXPECT_EQ(directory, "");
  EXPECT_TRUE(Contains(logged(), "The information file " + path("info") +
                                     " belongs to user 1000, neither root nor the user running setup;"));
}

TEST_F(InfoFile, WriteInfoFileWritesThe26Lines) {
  ::umask(077);
  state.installDir = dir_;
  state.userId = static_cast<int>(::getuid());
  state.groupId = static_cast<int>(::getgid());
  writeInfoFile();
  ::umask(022);
  const std::string written = read(path("plovaInfo4.0"));
  EXPECT_EQ(written, expectedInfoFile(dir_));
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 26);
  EXPECT_EQ(modeOf(path("plovaInfo4.0")), 0755u);
  // What it wrote is found again.
  std::string directory;
  unsigned version = 0;
  ::setenv("PLOVAINFO", path("plovaInfo4.0").c_str(), 1);
  EXPECT_EQ(findInstallation(directory, version), 1);
  EXPECT_EQ(directory, dir_);
}

// What stands at the name, a planted link or a file someone else holds
// open, is replaced by a fresh file of root's; it is never written through.
TEST_F(InfoFile, WriteInfoFileNeverWritesThroughWhatStandsAtItsName) {
  state.installDir = dir_;
  write(path("victim"), "keep");
  // After writeInfoFile, victim keeps "keep" and the name holds a regular file instead of the
  // link.
  ASSERT_EQ(::symlink(path("victim").c_str(), path("plovaInfo4.0").c_str()), 0);
  writeInfoFile();
  EXPECT_EQ(read(path("victim")), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(path("plovaInfo4.0")));
  EXPECT_EQ(read(path("plovaInfo4.0")), expectedInfoFile(dir_));

  write(path("plovaInfo4.0"), "planted");
  // The stream keeps the planted file open; because the name is replaced and not rewritten, it
  // still reads "planted".
  std::ifstream held(path("plovaInfo4.0"));
  convertInfoFile();  // no 2.0 file: a fresh one is written
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(held), {}), "planted");
  EXPECT_EQ(read(path("plovaInfo4.0")), expectedInfoFile(dir_));
  EXPECT_EQ(modeOf(path("plovaInfo4.0")), 0755u);
}

TEST_F(InfoFile, ConvertReplacesTheFirstHeaderOnly) {
  state.installDir = dir_;
  const std::string old =
      "#\n# Plova 2.0 Information File\n#\n%%WOXBLOCK_GENERAL_BEGIN\nUSRDIR          /opt/old\n"
      "%%WOXBLOCK_GENERAL_END\n# Information File again\n%%WOXBLOCK_PRINTERS_BEGIN\nq1\nq2\n"
      "%%WOXBLOCK_PRINTERS_END\n%%WOXEND";
  write(path("plovaInfo2.0"), old);
  convertInfoFile();
  std::string expected = old;
  // 28 is the length of the old header line without its newline, so only that line changes and the
  // later "Information File" line is kept.
  expected.replace(expected.find("# Plova 2.0"), 28, "# Plova 3.0 Information File");
  EXPECT_EQ(read(path("plovaInfo4.0")), expected);
  EXPECT_EQ(read(path("plovaInfo2.0")), old);  // the old file stays
  EXPECT_EQ(logged(), "Copied plovaInfo2.0 to plovaInfo3.0 file.\n");
}

TEST_F(InfoFile, ConvertWithoutAnOldFileWritesAFreshOne) {
  state.installDir = dir_;
  convertInfoFile();
  EXPECT_EQ(read(path("plovaInfo4.0")), expectedInfoFile(dir_));
  // The missing old file is logged, and writeInfoFile supplies a fresh file instead.
  EXPECT_EQ(logged(), "Cannot open file:\n\t'" + path("plovaInfo2.0") + "',\nPlease check and try again.\n");
}

}  // namespace
