/*
 * Checks isSystemDirectory and sameDirectory against paths written with extra slashes, dots or
 * trailing slashes, and against links made in a temporary directory.
 */
#include "driver/foundation/package_paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/unit_support.h"

namespace {

// / and the system's directories, however written or reached through a
// link, are never an install or de-install directory; directories of
// their own below them are.
TEST(SystemDirectories, RefusedHoweverWritten) {
  unit_test::TempDir dir;
  // A link that points to a system directory is refused even though its own path is not listed.
  ASSERT_EQ(::symlink("/usr/local", (dir / "local").c_str()), 0);
  const struct {
    std::string path;
    bool system;
  } cases[] = {
      {"/", true},           {"/usr/local", true},   {"/usr/local/", true},     {"//etc", true},
      {"/opt/../etc", true}, {"/usr/./lib", true},   {"/var/", true},           {"/home", true},
      {dir / "local", true}, {"/opt/kwo", false},    {"/usr/local/kwo", false}, {"/opt/other/", false},
      {"", false},           {dir.path(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(isSystemDirectory(c.path), c.system) << c.path;
}

TEST(SameDirectory, AsWrittenOrThroughLinks) {
  unit_test::TempDir dir;
  ASSERT_EQ(::mkdir((dir / "real").c_str(), 0755), 0);
  // The link and its target differ as written and match only after resolution.
  ASSERT_EQ(::symlink((dir / "real").c_str(), (dir / "link").c_str()), 0);
  EXPECT_TRUE(sameDirectory("/opt/kwo", "/opt/kwo/"));
  EXPECT_TRUE(sameDirectory("/opt//kwo", "/opt/x/../kwo"));
  EXPECT_TRUE(sameDirectory(dir / "link", dir / "real"));
  EXPECT_FALSE(sameDirectory("/opt/kwo", "/opt/other"));
  // An empty path never matches a real directory.
  EXPECT_FALSE(sameDirectory("", "/opt/kwo"));
}

}  // namespace
