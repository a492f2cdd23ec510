/*
 * Tests scanModelLinks and linkPackagePpdDir against a model directory made fresh in a temporary
 * directory for each test. Entries are made with link and write. Each test checks the returned
 * value, the links vector, the directories made and the exact log text; the location flags only
 * steer which pattern or branch applies.
 */
#include "ppd/model_links.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/unit_support.h"

namespace {

// The model directory lives in the test's own directory; the rules that
// name fixed shared trees are covered end to end.
class ModelLinks : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ppd.ppdDir = path("model");
    ASSERT_EQ(::mkdir(ppd.ppdDir.c_str(), 0755), 0);
  }
  void link(const std::string& target, const std::string& name) {
    // symlink fails when the name exists, so a test that reuses a name removes the old link first.
    ASSERT_EQ(::symlink(target.c_str(), (ppd.ppdDir + "/" + name).c_str()), 0);
  }

  PpdLocations ppd;
  std::vector<ModelLink> links;
};

TEST_F(ModelLinks, CustomEntriesAreRecordedByTheirOwnPathUpToEight) {
  ppd.ppdLocationFlags = kHasCustomDir | kHasUsrSharePpd;
  // Nine links go against a cap of eight, and readdir order picks which eight, so the checks look
  // only at the path prefix and the target.
  for (int i = 1; i <= 9; ++i) link(path("tree"), "custom" + std::to_string(i));
  link("/usr/share/ppd", "shared");       // no "custom" in its path: skipped
  write(ppd.ppdDir + "/custom.ppd", "");  // neither link nor directory
  // Stale entries must be cleared by the scan, not added to.
  links.resize(5);  // whatever was there before
  EXPECT_EQ(scanModelLinks(ppd, links), 1);
  EXPECT_EQ(links.size(), 8u);
  for (const ModelLink& l : links) {
    EXPECT_EQ(l.name.rfind(ppd.ppdDir + "/custom", 0), 0u);
    EXPECT_EQ(l.target, path("tree"));
  }
  const std::string log = logged();
  EXPECT_TRUE(Contains(log, "Link 1: " + ppd.ppdDir + "/custom"));
  EXPECT_TRUE(Contains(log, "Link 8: "));
  EXPECT_FALSE(Contains(log, "Link 9: "));
}

TEST_F(ModelLinks, TheFirstLinkIntoTheChosenTreeEndsTheScan) {
  struct Case {
    int flags;
    const char* target;
  };
  // With foomatic and /usr/share/ppd both flagged, foomatic's pattern wins, so that target must
  // hold "foomatic"; the "other" link fits no pattern in any case.
  for (const Case& c : {Case{kHasFoomatic | kHasUsrSharePpd, "/usr/share/foomatic/db/source/PPD"}, Case{kHasUsrSharePpd, "/usr/share/ppd/x"},
                        Case{kHasOptSharePpd, "/opt/share/ppd"}}) {
    TearDown();  // a fresh directory and log for each case
    SetUp();
    ppd.ppdLocationFlags = c.flags;
    link("/somewhere/else", "other");
    link(c.target, "tree");
    links.clear();
    EXPECT_EQ(scanModelLinks(ppd, links), 1) << c.target;
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].name, ppd.ppdDir + "/tree");
    EXPECT_EQ(links[0].target, c.target);
    EXPECT_TRUE(Contains(logged(), "Link 1: " + ppd.ppdDir + "/tree linked to " + c.target + ".\n"));
  }
}

TEST_F(ModelLinks, NothingKnownIsLoggedUnlessAPathNamesFoomatic) {
  ppd.ppdLocationFlags = kHasUsrSharePpd;
  link("/elsewhere", "plain");
  ASSERT_EQ(::mkdir(path("model/leaf").c_str(), 0755), 0);  // no subdirectories: not a tree
  links.resize(3);
  EXPECT_EQ(scanModelLinks(ppd, links), 0);
  EXPECT_TRUE(links.empty());
  EXPECT_EQ(logged(), "No known links in cups model dir: " + ppd.ppdDir + "\n");
  // This entry's own path holds "foomatic", so the scan returns -1 and logs nothing more, though
  // its target fits no tree.
  link("/elsewhere", "foomatic-db");
  EXPECT_EQ(scanModelLinks(ppd, links), -1);
  EXPECT_EQ(logged(), "No known links in cups model dir: " + ppd.ppdDir + "\n");  // nothing more
}

TEST_F(ModelLinks, AnOverLongLinkTargetIsSkipped) {
  ppd.ppdLocationFlags = kHasUsrSharePpd;
  // 15 + 250 = 265 characters, above the 255 the log message names.
  const std::string longTarget = "/usr/share/ppd/" + std::string(250, 'x');
  link(longTarget, "long");
  EXPECT_EQ(scanModelLinks(ppd, links), 0);
  EXPECT_TRUE(links.empty());
  EXPECT_TRUE(Contains(logged(), "Link " + ppd.ppdDir + "/long points to a path longer than 255 characters"));
}

TEST_F(ModelLinks, AMissingModelDirectoryChangesNothing) {
  ppd.ppdDir = path("none");
  ppd.packagePpdDir = "/kept";
  links.resize(4);
  EXPECT_EQ(scanModelLinks(ppd, links), 0);
  EXPECT_EQ(links.size(), 4u);
  // A missing model directory returns 0 before the version is looked at, and packagePpdDir keeps
  // its value.
  EXPECT_EQ(linkPackagePpdDir(ppd, {}, 2200), 0);
  EXPECT_EQ(ppd.packagePpdDir, "/kept");
  EXPECT_EQ(logged(), "");
}

TEST_F(ModelLinks, AnEarlierInstallationsDirectoryIsKept) {
  ppd.existingPpdDir = path("earlier/kwo");
  // 1200 would pick an old-CUPS strategy, but the earlier directory is taken first and is never
  // made.
  EXPECT_EQ(linkPackagePpdDir(ppd, {}, 1200), 1);
  EXPECT_EQ(ppd.packagePpdDir, path("earlier/kwo"));
  EXPECT_FALSE(std::filesystem::exists(path("earlier")));
  EXPECT_EQ(logged(), "PPD installation dir: " + path("earlier/kwo") + "\n" +
                          "Using previous Plova PPD directory: \"" + path("earlier/kwo") + "\".\n");
}

TEST_F(ModelLinks, WithoutSharedTreesTheModelDirectoryGetsKwo) {
  // CUPS 1.3 and later: made, result 0.
  EXPECT_EQ(linkPackagePpdDir(ppd, {}, 2200), 0);
  EXPECT_EQ(ppd.packagePpdDir, ppd.ppdDir + "/kwo");
  EXPECT_EQ(modeOf(ppd.ppdDir + "/kwo"), 0755u);
  const std::string kwo = ppd.ppdDir + "/kwo";
  // No flags are set, so the new-CUPS choice falls to its last branch. Created directory appears
  // once from logMadeDirectory, before the mode line, and once from the final check.
  EXPECT_EQ(logged(), "PPD installation dir: " + kwo + "\nCreated directory: '" + kwo + "'.\n" +
                          "Changing execution rights of '" + kwo + "' to  00755.\n" + "Created directory: '" +
                          kwo + "'.\n");
  // Older CUPS, no links: chosen, nothing made.
  std::filesystem::remove(kwo);
  EXPECT_EQ(linkPackagePpdDir(ppd, {}, 1200), 1);
  EXPECT_EQ(ppd.packagePpdDir, kwo);
  EXPECT_FALSE(std::filesystem::exists(kwo));
}

TEST_F(ModelLinks, OlderCupsTakesKwoBelowARecordedLink) {
  ppd.ppdLocationFlags = kHasCustomDir;
  ASSERT_EQ(::mkdir(path("tree").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(path("tree/kwo").c_str(), 0755), 0);
  struct Case {
    std::string target;  // of the link "custom" in the model directory
    std::string expected;
  };
  // tree and tree/kwo exist beforehand, so in the relative case model/custom/kwo is a directory
  // through the custom link.
  for (const Case& c : {Case{path("tree"), path("tree/kwo")},  // absolute target: kwo below it
                        Case{path("tree/kwo"), path("tree/kwo")},  // already ends in kwo
                        Case{"../tree", ppd.ppdDir + "/custom/kwo"}}) {  // relative: the entry's own path
    std::filesystem::remove(ppd.ppdDir + "/custom");
    link(c.target, "custom");
    ASSERT_EQ(scanModelLinks(ppd, links), 1);
    EXPECT_EQ(linkPackagePpdDir(ppd, links, 1200), 1) << c.target;
    EXPECT_EQ(ppd.packagePpdDir, c.expected);
    EXPECT_TRUE(std::filesystem::is_directory(c.expected));
  }
  // No recorded entry fits the pattern: the model directory's kwo, result 0.
  ppd.ppdLocationFlags = kHasFoomatic;
  EXPECT_EQ(linkPackagePpdDir(ppd, links, 1200), 0);
  EXPECT_EQ(ppd.packagePpdDir, ppd.ppdDir + "/kwo");
}

TEST_F(ModelLinks, ADirectoryThatCannotBeMadeIsNotReportedAsCreated) {
  ppd.ppdLocationFlags = kHasCustomDir;
  // The link leads into a tree that does not exist, so kwo below it cannot be made, yet it stays
  // the choice.
  link(path("missing/tree"), "custom");
  ASSERT_EQ(scanModelLinks(ppd, links), 1);
  linkPackagePpdDir(ppd, links, 1200);
  EXPECT_EQ(ppd.packagePpdDir, path("missing/tree/kwo"));
  const std::string log = logged();
  EXPECT_TRUE(Contains(log, "Could not create directory: " + path("missing/tree/kwo") + "\n"));
  EXPECT_FALSE(Contains(log, "Created directory"));
}

}  // namespace
