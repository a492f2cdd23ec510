#include "driver/run_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "tests/unit_support.h"

using unit_test::readFile;
using unit_test::TempDir;
using unit_test::writeFile;

TEST(RunLock, OneHolderAtATime) {
  TempDir dir;
  const std::string path = dir / "setup.lock";
  {
    const RunLock first(path);
    EXPECT_EQ(first.state(), RunLock::State::Held);
    const RunLock second(path);
    EXPECT_EQ(second.state(), RunLock::State::Busy);
  }
  // The first holder's end lets go of it, however it ended.
  EXPECT_EQ(RunLock(path).state(), RunLock::State::Held);
  EXPECT_EQ(RunLock(dir / "missing/setup.lock").state(), RunLock::State::Failed);
  EXPECT_EQ(RunLock(dir / "missing/setup.lock").error(), ENOENT);
}

// In the world-writable lock directory another user can put anything at the
// lock's name: a link is never followed, and a file of theirs, held locked,
// does not keep root's run from running.
TEST(RunLock, WhatAnotherUserPutAtTheNameIsReplaced) {
  TempDir dir;
  const std::string path = dir / "setup.lock";
  writeFile(dir / "victim", "keep\n");
  ASSERT_EQ(::symlink((dir / "victim").c_str(), path.c_str()), 0);
  {
    const RunLock lock(path);
    EXPECT_EQ(lock.state(), RunLock::State::Held);
  }
  EXPECT_EQ(readFile(dir / "victim"), "keep\n");
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));

  if (::geteuid() != 0) GTEST_SKIP() << "planting a file of another user needs root";
  std::filesystem::remove(path);
  writeFile(path, "");
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  Fd planted(::open(path.c_str(), O_RDONLY));
  ASSERT_EQ(::flock(planted.get(), LOCK_EX | LOCK_NB), 0);
  const RunLock lock(path);
  EXPECT_EQ(lock.state(), RunLock::State::Held);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 0u);
}
