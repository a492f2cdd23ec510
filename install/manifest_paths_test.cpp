#include "install/manifest_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit_support.h"

namespace {

using Paths = std::vector<std::string>;

// What each manifest installs below /i, its sources expanded in a package
// tree of the test's own: files where the copy loop puts them, without the
// package's fixed files; directories its items make (with etc and bin),
// deepest first; nothing for the PPD directory or outside /i.
TEST(ManifestPaths, WhereTheCopyLoopPutsTheItems) {
  unit_test::TempDir pkg;
  for (const char* f : {"README", "bin/setup", "bin/woxnc", "bin/tool", "etc/plova.pp", "man/man8/setup.8",
                        "ppd/a.ppd.gz", "-s"})
    unit_test::writeFile(pkg / f, "x");
  const Paths shared = {"/i/etc", "/i/bin"};
  const struct {
    const char* name;
    std::vector<InstallItem> items;
    Paths files;
    Paths directories;
  } cases[] = {
      {"the package's own",
       {{"README", ".", 0644}, {"bin/*", "./bin", 0755}, {"etc/plova.pp", "./etc", 0644}, {".", "./man", 0},
        {"man/man8/*.8", "./man/man8", 0644}, {"ppd/*.ppd.gz", "?", 0644}},
       {"/i/README", "/i/bin/tool", "/i/bin/woxnc", "/i/etc/plova.pp", "/i/man/man8/setup.8"},
       {"/i/man/man8", "/i/etc", "/i/bin", "/i/man"}},
      // After a directory item, "." makes <source> a directory and the
      // file goes into it; a bare destination goes where the previous went.
      {"dot after a directory item",
       {{"bin/tool", "./bin", 0}, {"README", ".", 0}, {"bin/woxnc", "same", 0}},
       {"/i/bin/tool", "/i/README/README", "/i/README/woxnc"},
       {"/i/etc", "/i/bin", "/i/README"}},
      {"outside the install directory",
       {{"README", "/usr/lib/x", 0}, {"bin/tool", "same", 0}, {"bin/woxnc", "./../escape", 0},
        {"ppd/a.ppd.gz", "?", 0}, {"README", "after-ppd", 0}},
       {},
       shared},
      {"nothing matches, or too short to be copied",
       {{"missing*", "./bin", 0}, {"ab", "./bin", 0}, {"[-R]*", "./doc", 0}},
       {"/i/doc/-s", "/i/doc/README"},
       {"/i/etc", "/i/bin", "/i/doc"}},
      {"a previous item first", {{"README", "bare", 0}}, {}, shared},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ManifestPaths paths = manifestPaths(c.items, "/i", pkg.path());
    EXPECT_EQ(paths.files, c.files);
    EXPECT_EQ(paths.directoriesWhenEmpty, c.directories);
  }
  EXPECT_EQ(manifestPaths({}, "/i/", pkg.path()).directoriesWhenEmpty, shared);  // one trailing slash
}

}  // namespace
