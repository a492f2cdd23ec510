/*
 * Tests for replacing a file through a fresh file made beside it. Content is written into the
 * fresh file, by the Replacement itself or by a command through freshPath(), and commit() gives it
 * the attributes passed in and puts it in the target's place. The tests expect that commit refuses
 * when the fresh name no longer holds the file setup made, and that a Replacement dropped without
 * commit leaves the target as it was. They also expect that a link at the target is replaced
 * rather than written through, and that fresh files left by a killed run are taken away by the
 * next replacement of the same target.
 */
#include "discovery/replacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "discovery/shell.h"
#include "tests/unit_support.h"

using unit_test::readFile;
using unit_test::TempDir;
using unit_test::writeFile;
namespace fs = std::filesystem;

namespace {

// Counts what a directory holds; std::filesystem::directory_iterator skips "." and "..", so a
// directory holding only the target counts 1.
std::size_t entriesIn(const std::string& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(Replacement, ReplacesTheTargetWholeWithTheAttributesGiven) {
  TempDir dir;
  writeFile(dir / "q1.ppd", "old\n");
  ::chmod((dir / "q1.ppd").c_str(), 0640);
  // Taken from the existing file; the chmod just before makes 0640 the mode it must report.
  const auto attributes = attributesOf(dir / "q1.ppd");
  ASSERT_TRUE(attributes);
  EXPECT_EQ(attributes->mode, 0640u);
  EXPECT_TRUE(replaceFile(dir / "q1.ppd", "new\n", *attributes));
  EXPECT_EQ(readFile(dir / "q1.ppd"), "new\n");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "q1.ppd").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // One entry means the fresh file became the target, rather than being copied into it and left
  // behind.
  EXPECT_EQ(entriesIn(dir.path()), 1u);  // no fresh file left beside it
}

TEST(Replacement, AFileACommandWroteIsTakenAsItIs) {
  TempDir dir;
  writeFile(dir / "source", "from cp\n");
  Replacement r(dir / "target");
  ASSERT_TRUE(r.ok());
  // The command writes by name, so commit must take the file that stands under freshPath() at that
  // moment, not content the Replacement kept itself.
  EXPECT_EQ(runShell("cp -f '" + (dir / "source") + "' '" + r.freshPath() + "'"), 0);
  EXPECT_TRUE(r.commit(FileAttributes{::getuid(), ::getgid(), 0644, std::nullopt}));
  EXPECT_EQ(readFile(dir / "target"), "from cp\n");
}

TEST(Replacement, NothingIsReplacedWhenTheFreshNameNoLongerHoldsItsFile) {
  TempDir dir;
  writeFile(dir / "target", "old\n");
  writeFile(dir / "other", "planted\n");
  {
    Replacement r(dir / "target");
    ASSERT_TRUE(r.ok());
    r.write("new\n");
    // The fresh file swapped for another one (a command that unlinked and
    // recreated it, or anyone else): it is not what setup wrote.
    ::unlink(r.freshPath().c_str());
    // A link to "other" now stands under the fresh name; commit must refuse, and neither the
    // target nor "other" may change.
    ASSERT_EQ(::symlink((dir / "other").c_str(), r.freshPath().c_str()), 0);
    EXPECT_FALSE(r.commit(FileAttributes{::getuid(), ::getgid(), 0644, std::nullopt}));
    ::unlink(r.freshPath().c_str());
  }
  EXPECT_EQ(readFile(dir / "target"), "old\n");
  EXPECT_EQ(readFile(dir / "other"), "planted\n");
}

TEST(Replacement, AnAbandonedReplacementLeavesTheTargetAndNoFreshFile) {
  TempDir dir;
  writeFile(dir / "target", "old\n");
  {
    Replacement r(dir / "target");
    ASSERT_TRUE(r.ok());
    // Only part of the content is written and commit never runs, so going out of scope must remove
    // the fresh file and leave "old\n".
    r.write("half of the new");
  }
  EXPECT_EQ(readFile(dir / "target"), "old\n");
  EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(Replacement, ALinkAtTheTargetIsReplacedNotFollowed) {
  TempDir dir;
  writeFile(dir / "victim", "keep\n");
  ASSERT_EQ(::symlink((dir / "victim").c_str(), (dir / "target").c_str()), 0);
  // With no attributes to take from the link, the caller passes its own, and the link itself is
  // replaced while "victim" keeps its content.
  EXPECT_FALSE(attributesOf(dir / "target"));  // a link is no file to take attributes from
  EXPECT_TRUE(replaceFile(dir / "target", "new\n", FileAttributes{::getuid(), ::getgid(), 0644, std::nullopt}));
  EXPECT_EQ(readFile(dir / "victim"), "keep\n");
  EXPECT_FALSE(fs::is_symlink(dir / "target"));
  EXPECT_EQ(readFile(dir / "target"), "new\n");
}

TEST(Replacement, NoDirectoryNoFreshFile) {
  TempDir dir;
  Replacement r(dir / "missing/target");
  EXPECT_FALSE(r.ok());
  // failure() reports the errno of making the fresh file: the directory is missing, so ENOENT, and
  // commit on a failed Replacement returns false.
  EXPECT_EQ(r.failure(), ENOENT);
  EXPECT_FALSE(r.commit(FileAttributes{}));
}

TEST(Replacement, HoldsComparesWhatTheFreshFileHoldsWhoeverWroteIt) {
  TempDir dir;
  Replacement r(dir / "target");
  ASSERT_TRUE(r.ok());
  // A fresh file just made is empty, so it holds "".
  EXPECT_TRUE(r.holds(""));
  writeFile(r.freshPath(), "whole text\n");  // as a command writes it, by name
  EXPECT_TRUE(r.holds("whole text\n"));
  EXPECT_FALSE(r.holds("whole text"));     // a cut copy
  EXPECT_FALSE(r.holds("whole text\n\n"));
  EXPECT_FALSE(r.holds("whole texT\n"));
  // 200000 bytes; big.substr(1) + "y" has the same length and differs only in its last byte, so
  // the comparison must run to the end and not stop at the length.
  const std::string big(200000, 'x');
  writeFile(r.freshPath(), big);
  EXPECT_TRUE(r.holds(big));
  EXPECT_FALSE(r.holds(big.substr(1) + "y"));
}

// A run killed between making its fresh file and the rename leaves the fresh
// file behind; the next replacement of that target takes it away, and only it.
TEST(Replacement, FreshFilesAKilledRunLeftAreRemovedByTheNextReplacement) {
  TempDir dir;
  writeFile(dir / "q1.ppd", "old\n");
  // As the expected listing shows, only regular files named dot, target name, dot and exactly six
  // letters or digits go: ".q1.ppd.Ab12Cd" and ".q1.ppd.zzzzzz". A suffix with a dot or dash, five
  // characters, no leading dot, or another target's name all stay.
  for (const char* name : {".q1.ppd.Ab12Cd", ".q1.ppd.zzzzzz", ".q1.ppd.O.Ab12Cd", ".q1.ppd.short", ".q1.ppd.a.b-cd",
                           "q1.ppd.Ab12Cd", ".q2.ppd.Ab12Cd"})
    writeFile(dir / name, "left\n");
  // A directory and a link with a matching name are not files a run left, so both must stay.
  std::filesystem::create_directory(dir / ".q1.ppd.Dir123");
  ASSERT_EQ(::symlink((dir / "q1.ppd").c_str(), (dir / ".q1.ppd.Lnk123").c_str()), 0);
  EXPECT_TRUE(replaceFile(dir / "q1.ppd", "new\n", FileAttributes{::getuid(), ::getgid(), 0640, std::nullopt}));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".q1.ppd.Dir123", ".q1.ppd.Lnk123", ".q1.ppd.O.Ab12Cd", ".q1.ppd.a.b-cd",
                                            ".q1.ppd.short", ".q2.ppd.Ab12Cd", "q1.ppd", "q1.ppd.Ab12Cd"}));
  EXPECT_EQ(readFile(dir / "q1.ppd"), "new\n");
}

// A step replacing many files of one directory lists it once: each
// replacement still takes away its own target's fresh files, and only them.
TEST(Replacement, LeftoversFoundByOneListingServeEveryTargetOfTheDirectory) {
  TempDir dir;
  for (const char* name : {"q1.ppd", "q2.ppd", "q3.ppd"}) writeFile(dir / name, "old\n");
  for (const char* name : {".q1.ppd.Ab12Cd", ".q1.ppd.zzzzzz", ".q2.ppd.Ab12Cd", ".q3.ppd.Ab12Cd", ".q1.ppd.O.Ab12Cd",
                           ".q2.ppd.short"})
    writeFile(dir / name, "left\n");
  std::filesystem::create_directory(dir / ".q2.ppd.Dir123");
  // Shared by both replacements below, so the directory is listed once and each replacement picks
  // its own target's names from that one listing.
  Leftovers leftovers;
  for (const char* name : {"q1.ppd", "q2.ppd"}) {
    Replacement fresh(dir / name, &leftovers);
    ASSERT_TRUE(fresh.write("new\n"));
    ASSERT_TRUE(fresh.commit(FileAttributes{::getuid(), ::getgid(), 0640, std::nullopt}));
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  // Both leftovers of q1 and the one of q2 are gone; q3's leftover, q2's directory and q2's
  // five-character name remain.
  EXPECT_EQ(left, (std::vector<std::string>{".q1.ppd.O.Ab12Cd", ".q2.ppd.Dir123", ".q2.ppd.short", ".q3.ppd.Ab12Cd",
                                            "q1.ppd", "q2.ppd", "q3.ppd"}));
  EXPECT_EQ(readFile(dir / "q2.ppd"), "new\n");
}

TEST(Replacement, ANewFileGetsOurOwnerAndTheModeLessTheUmask) {
  // 0666 less the umask 027 is 0640. The umask is set back at once so that no other test makes
  // files under it.
  const mode_t old = ::umask(027);
  const FileAttributes made = attributesOfNew(0666);
  ::umask(old);
  EXPECT_EQ(made.owner, ::geteuid());
  EXPECT_EQ(made.group, ::getegid());
  EXPECT_EQ(made.mode, 0640u);
  EXPECT_FALSE(made.selinuxLabel);
}

}  // namespace
