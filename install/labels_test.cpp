/*
 * Tests setLabel and prepareInstallDir with a RecordingShell that records each command and returns
 * a preset status without running anything. SetUp points state.cmdChcon at an absolute chcon path.
 */
#include "install/labels.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/unit_support.h"

namespace {

class Labels : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    state.cmdChcon = "/usr/bin/chcon";
  }
  unit_test::RecordingShell shell;
};

TEST_F(Labels, SetLabelRunsChconWithTheOptionsAndLogsTheRawStatus) {
  // 256 comes back and is logged unchanged, not turned into an exit code.
  shell.status = 256;
  EXPECT_EQ(setLabel(path("a file"), "-R -u system_u", 1), 256);
  // The options are words of their own; the path stays one word.
  const std::string command = "/usr/bin/chcon -R -u system_u '" + path("a file") + "' 2>/dev/null";
  EXPECT_EQ(shell.commands, std::vector<std::string>{command});
  EXPECT_EQ(logged(), "chcon SELinux for: \"" + command + "\": result: 256\n");
  EXPECT_EQ(setLabel(path("x"), "-t bin_t", 0), 256);
  EXPECT_EQ(shell.commands.size(), 2u);
  // With logIt 0 the command still runs but leaves nothing in the log.
  EXPECT_EQ(logged().find(path("x") + " 2>"), std::string::npos);  // not logged
}

TEST_F(Labels, SetLabelNeedsChconByItsFullPath) {
  // An unset chcon and a bare name are both refused before any command runs.
  for (std::optional<std::string> chcon : {std::optional<std::string>(), std::optional<std::string>("chcon")}) {
    state.cmdChcon = chcon;
    EXPECT_EQ(setLabel(path("x"), "-u system_u", 1), -1);
  }
  EXPECT_TRUE(shell.commands.empty());
  EXPECT_EQ(logged(), "");
}

TEST_F(Labels, PrepareInstallDirMakesBinAndEtcAndLabelsBin) {
  EXPECT_EQ(prepareInstallDir(path("kwo")), 1);
  EXPECT_EQ(modeOf(path("kwo")), 0755u);  // no one but root may change it
  EXPECT_EQ(modeOf(path("kwo/bin")), 0755u);
  EXPECT_EQ(modeOf(path("kwo/etc")), 0755u);
  EXPECT_EQ(shell.commands,
            std::vector<std::string>{"/usr/bin/chcon -R -u system_u " + path("kwo/bin") + " 2>/dev/null"});
  // Once prepared, any later call succeeds at once.
  EXPECT_EQ(prepareInstallDir(path("elsewhere")), 1);
  EXPECT_FALSE(std::filesystem::exists(path("elsewhere")));
}

TEST_F(Labels, PrepareInstallDirReportsWhatCannotBeMade) {
  ASSERT_EQ(::mkdir(path("kwo").c_str(), 0755), 0);
  // A plain file at kwo/bin makes the bin step fail, so the error names bin.
  write(path("kwo/bin"), "a file");
  EXPECT_EQ(prepareInstallDir(path("kwo")), 0);
  EXPECT_EQ(logged(), "No KWO binary directory: '" + path("kwo/bin") + "' possible\n");
  EXPECT_EQ(prepareInstallDir(""), 0);
  // A directory under a missing parent fails at the first step, and installDirPrepared stays 0
  // throughout.
  EXPECT_EQ(prepareInstallDir(path("no/parent")), 0);
  EXPECT_TRUE(Contains(logged(), "No KWO directory: '" + path("no/parent") + "' possible\n"));
  EXPECT_EQ(state.installDirPrepared, 0);
}

}  // namespace
