/*
 * Tests of the file-system helpers inside the fixture's temporary directory, checking both what
 * ends up on disk and the exact lines logged. Directory tests pin modes whatever the umask, show
 * which calls leave existing entries alone, and trace where makePath's slash search starts. Link
 * and copy tests cover taken, missing and dangling names, and files around the 40960-byte copy
 * block.
 */
#include "install/fs_helpers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/unit_support.h"

namespace {

using FsHelpers = TempDirTest;

// Sets a umask for one test and puts the old one back.
struct Umask {
  mode_t old;
  // umask returns the mask it replaces, and the destructor puts that mask back, so the narrowed
  // mask does not outlast the test.
  explicit Umask(mode_t mask) : old(::umask(mask)) {}
  ~Umask() { ::umask(old); }
};

TEST_F(FsHelpers, MakeDirGivesTheExactModeWhateverTheUmask) {
  // Under umask 077 a bare mkdir with 0755 would leave 0700, so reading back 0755 and 0777 shows
  // that the mode is set again after mkdir.
  Umask mask(077);
  EXPECT_EQ(makeDir(path("new"), 1, 0755), 1);
  EXPECT_EQ(modeOf(path("new")), 0755u);
  EXPECT_EQ(makeDir(path("wide"), 1, 0777), 1);
  EXPECT_EQ(modeOf(path("wide")), 0777u);
  EXPECT_EQ(logged(), "Created directory: '" + path("new") + "'.\n" +
                          "Changing execution rights of '" + path("new") + "' to  00755.\n" +
                          "Created directory: '" + path("wide") + "'.\n" +
                          "Changing execution rights of '" + path("wide") + "' to  00777.\n");
}

TEST_F(FsHelpers, MakeDirTestsWithoutTouching) {
  ASSERT_EQ(::mkdir(path("dir").c_str(), 0700), 0);
  write(path("file"), "x");
  // createDirectory finds something at the name and returns AlreadyThere, so no chmod and no log
  // line follow, and makeDir only asks isDirectory.
  EXPECT_EQ(makeDir(path("dir"), 1, 0755), 0);  // existing: never chmod-ed
  EXPECT_EQ(modeOf(path("dir")), 0700u);
  EXPECT_EQ(makeDir(path("dir"), 0, 0755), 0);
  EXPECT_EQ(makeDir(path("file"), 1, 0755), -1);
  EXPECT_EQ(makeDir(path("missing"), 0, 0755), -1);
  EXPECT_FALSE(std::filesystem::exists(path("missing")));
  EXPECT_EQ(makeDir(path("no/parent"), 1, 0755), -1);  // parents are not made
  EXPECT_EQ(makeDir("", 1, 0755), -1);
  ASSERT_EQ(::symlink(path("dir").c_str(), path("link").c_str()), 0);
  EXPECT_EQ(makeDir(path("link"), 0, 0755), 0);  // links are followed
  EXPECT_EQ(logged(), "");
}

TEST_F(FsHelpers, MakePathMakesEveryMissingDirectory) {
  Umask mask(022);
  ASSERT_EQ(::mkdir(path("a").c_str(), 0700), 0);
  // A directory is made up to each slash: "a" exists already, "a/b" and "a/b/c" are new, and the
  // last call on "a/b/c/" finds it there and logs nothing.
  makePath(path("a/b/c/"));
  EXPECT_EQ(modeOf(path("a")), 0700u);  // existing ones keep their modes
  EXPECT_EQ(modeOf(path("a/b")), 0755u);  // made ones: no one but root may change them
  EXPECT_EQ(modeOf(path("a/b/c")), 0755u);
  const std::string log = logged();
  EXPECT_TRUE(Contains(log, "Created directory: '" + path("a/b") + "'.\n"));
  EXPECT_TRUE(Contains(log, "Created directory: '" + path("a/b/c") + "'.\n"));
  EXPECT_FALSE(Contains(log, "Created directory: '" + path("a/b/c/") + "'"));
}

// A directory others may write is set to the mode given; one they cannot
// write, one shared on purpose (sticky), or one that is missing, is left as
// it is.
TEST_F(FsHelpers, TightenDirectoryOnlyWhereOthersMayWrite) {
  // Each mode has a group or other write bit (022): 0775 for the group, 0757 for others, 0777 for
  // both. The old mode comes back as the result.
  for (unsigned mode : {0777u, 0775u, 0757u}) {
    ASSERT_EQ(::mkdir(path("d").c_str(), 0700), 0);
    ASSERT_EQ(::chmod(path("d").c_str(), mode), 0);
    EXPECT_EQ(tightenDirectory(path("d"), 0755), std::optional<unsigned>(mode)) << std::oct << mode;
    EXPECT_EQ(modeOf(path("d")), 0755u);
    ASSERT_EQ(::rmdir(path("d").c_str()), 0);
  }
  ASSERT_EQ(::mkdir(path("narrow").c_str(), 0700), 0);
  EXPECT_EQ(tightenDirectory(path("narrow"), 0755), std::nullopt);
  EXPECT_EQ(modeOf(path("narrow")), 0700u);
  ASSERT_EQ(::mkdir(path("shared").c_str(), 0700), 0);
  ASSERT_EQ(::chmod(path("shared").c_str(), 01777), 0);
  EXPECT_EQ(tightenDirectory(path("shared"), 0755), std::nullopt);
  EXPECT_EQ(modeOf(path("shared")), 01777u);
  EXPECT_EQ(tightenDirectory(path("missing"), 0755), std::nullopt);
}

TEST_F(FsHelpers, MakePathOfARelativePathSkipsAOneCharacterFirstComponent) {
  WorkingDir inside(dir_);
  // The slash search starts at index 2, so the slash at index 1 of "x/y" is missed. In "xy/z" the
  // slash stands at 2, so "xy" is made first.
  makePath("x/y");  // "x" is not made on its own, so "x/y" cannot be made
  EXPECT_FALSE(std::filesystem::exists(path("x")));
  makePath("xy/z");
  EXPECT_TRUE(std::filesystem::is_directory(path("xy/z")));
}

TEST_F(FsHelpers, MakeLinkOnlyWhereNothingStands) {
  write(path("target"), "t");
  write(path("taken"), "mine");
  EXPECT_EQ(makeLink(path("target"), path("link")), 0);
  EXPECT_EQ(std::filesystem::read_symlink(path("link")), path("target"));
  // A taken name and a missing target each stop before symlink with one line, and they appear in
  // that order in the log checked below.
  EXPECT_EQ(makeLink(path("target"), path("taken")), -1);
  EXPECT_EQ(read(path("taken")), "mine");
  EXPECT_EQ(makeLink(path("missing"), path("other")), -1);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path("other"))));
  // A dangling link counts as free, and symlink then fails without a line.
  ASSERT_EQ(::symlink(path("gone").c_str(), path("dangling").c_str()), 0);
  EXPECT_EQ(makeLink(path("target"), path("dangling")), -1);
  EXPECT_EQ(logged(), "File: " + path("taken") + " exists already. Not created as link!\n" +
                          "No file: " + path("missing") + "\n");
}

TEST_F(FsHelpers, CopyFileCopiesEveryByteAcrossBlocks) {
  for (std::size_t size : {std::size_t{0}, std::size_t{40960}, std::size_t{40961}, std::size_t{100000}}) {
    std::string bytes(size, '\0');
    // Every byte follows from its offset, so a dropped, repeated or shifted block shows. The sizes
    // 0, 40960, 40961 and 100000 cover an empty file, exactly one block, one byte over, and
    // several blocks.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    write(path("source"), bytes);
    write(path("target"), std::string(200000, 'x'));  // truncated first
    copyFile(path("source"), path("target"));
    EXPECT_EQ(read(path("target")), bytes) << size;
  }
}

TEST_F(FsHelpers, CopyFileKeepsTheTargetsModeAndChangesNothingOnFailure) {
  write(path("source"), "new");
  write(path("target"), "old");
  // O_TRUNC reuses the existing file, so the 0666 creation mode does not apply and 0640 stays.
  ASSERT_EQ(::chmod(path("target").c_str(), 0640), 0);
  copyFile(path("source"), path("target"));
  EXPECT_EQ(read(path("target")), "new");
  EXPECT_EQ(modeOf(path("target")), 0640u);
  // A missing source returns before the target is opened, so its content is kept. A target under a
  // missing directory fails to open and creates nothing.
  copyFile(path("missing"), path("target"));
  EXPECT_EQ(read(path("target")), "new");
  copyFile(path("source"), path("no/dir/target"));
  EXPECT_FALSE(std::filesystem::exists(path("no")));
  EXPECT_EQ(logged(), "");
}

}  // namespace
