#include "driver/foundation/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/unit_support.h"

namespace {

// Programs run as root only when no one else can change them: the entry
// itself, and (along the path) every directory and link on the way, as
// written and as resolved.
TEST(OnlyRootCanChange, TheEntryAndEveryStepOnTheWay) {
  EXPECT_TRUE(onlyRootCanChangeAlong("/usr/bin/env"));
  EXPECT_TRUE(onlyRootCanChangeAlong("/usr//bin/env"));
  EXPECT_FALSE(onlyRootCanChangeAlong("/usr/bin/no-such-program"));
  EXPECT_FALSE(onlyRootCanChangeAlong("usr/bin/env"));  // not absolute

  unit_test::TempDir dir;  // below /tmp, which anyone may write
  unit_test::writeFile(dir / "prog", "");
  EXPECT_TRUE(onlyRootCanChange(dir / "prog"));
  EXPECT_FALSE(onlyRootCanChangeAlong(dir / "prog"));
  // A link of root's from a root place into a place of anyone's.
  ASSERT_EQ(::symlink((dir / "prog").c_str(), (dir / "link").c_str()), 0);
  EXPECT_FALSE(onlyRootCanChangeAlong(dir / "link"));

  ASSERT_EQ(::chmod((dir / "prog").c_str(), 0775), 0);
  EXPECT_TRUE(onlyRootCanChange(dir / "prog"));  // its group is root's
  ASSERT_EQ(::chown((dir / "prog").c_str(), 0, 65534), 0);
  EXPECT_FALSE(onlyRootCanChange(dir / "prog"));
  ASSERT_EQ(::chown((dir / "prog").c_str(), 65534, 0), 0);
  ASSERT_EQ(::chmod((dir / "prog").c_str(), 0755), 0);
  EXPECT_FALSE(onlyRootCanChange(dir / "prog"));
  EXPECT_FALSE(onlyRootCanChange(dir / "missing"));
}

}  // namespace
