/*
 * Tests of writeUninstallScript. Each test lays out an installation in a temporary directory and
 * writes the script. The script is compared with a golden text with its date masked, and a
 * runnable copy is run with /bin/sh on canned answers to check what is removed and what stays. The
 * runnable copy points the removal of the fixed filter link into the test's directory.
 */
#include "install/uninstall_script.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/unit_support.h"
#include "tests/golden.h"

namespace {

class UninstallScript : public TempDirTest {
 protected:
  // The test's own uid and gid are the owner the script is written with. cmdRm is fixed so the
  // golden text matches.
  void SetUp() override {
    TempDirTest::SetUp();
    state.userId = static_cast<int>(::getuid());
    state.groupId = static_cast<int>(::getgid());
    state.cmdRm = "/bin/rm";
  }

  // Makes the tree that the script removes below dir_/<install>.
  void layInstallation(const std::string& install, const std::string& ppd) {
    // "" makes the install directory itself. keep/ is not the package's, so it must outlive a run.
    for (const char* d : {"", "/bin", "/etc", "/keep"}) ::mkdir((install + d).c_str(), 0755);
    ::mkdir(ppd.c_str(), 0755);
    ::mkdir((ppd + "/ppd").c_str(), 0755);
    // The files the script removes. other.ppd lies outside the ppd tree, so it must survive.
    for (const char* f : {"/plovaInfo4.0", "/bin/woxgsfilter", "/bin/nc", "/bin/setup", "/etc/PLOVAINST.CONF"})
      write(install + f, "x");
    write(ppd + "/ppd/a.ppd", "x");
    write(ppd + "/other.ppd", "x");
  }

  // The generated script with its removal of the fixed filter link pointed
  // into the test's directory, so that running it touches nothing else.
  std::string runnable(const std::string& generated) {
    std::string script = read(generated);
    const std::string fixed = "delFile /usr/bin/woxgsfilter\n";
    // Without this replacement a run would remove the machine's /usr/bin/woxgsfilter. A missing
    // line fails the test.
    const std::size_t at = script.find(fixed);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) script.replace(at, fixed.size(), "delFile " + path("usrbin-woxgsfilter") + "\n");
    write(path("run.sh"), script);
    return path("run.sh");
  }

  // What a manifest without items leaves: etc and bin to go when empty.
  ManifestPaths noManifest() const { return manifestPaths({}, state.installDir, dir_); }

  // Runs a script with /bin/sh, answers on standard input; the output.
  std::string runWith(const std::string& script, const std::string& answers) {
    write(path("answers"), answers);
    // Paths are single-quoted in the command. The script must exit with 0 even on "no", since it
    // exits plainly then.
    const std::string command = "/bin/sh '" + script + "' <'" + path("answers") + "' >'" + path("output") +
                                "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return read(path("output"));
  }
};

TEST_F(UninstallScript, IsTheGoldenTextWithTheLinkBeforeTheFilter) {
  state.installDir = path("i");
  layInstallation(state.installDir, path("ppdkwo"));
  ::umask(077);
  writeUninstallScript(path("ppdkwo"), noManifest());
  ::umask(022);
  const std::string script = read(path("i/etc/UNINSTALLPLOVA"));
  // 87 lines in all. The first 57 characters are the shebang, a "#" line and the date prefix; then
  // come the 24 characters of the ctime text and its newline.
  EXPECT_EQ(std::count(script.begin(), script.end(), '\n'), 87);
  EXPECT_EQ(script.substr(0, 57), "#!/bin/sh\n#\n# De-installation script of Plova 3.0 dated: ");
  EXPECT_EQ(script.find('\n', 57), 57u + 24u);  // the ctime text: 24 characters and its newline
  EXPECT_EQ(withDateMasked(script), expectedUninstallScript(path("i"), path("ppdkwo")));
  EXPECT_EQ(modeOf(path("i/etc/UNINSTALLPLOVA")), 0755u);
  EXPECT_EQ(logged(), "Created script: " + path("i/etc/UNINSTALLPLOVA") + ".\n");
}

TEST_F(UninstallScript, LeavesThePpdLineOutWithoutAPackagePpdDir) {
  state.installDir = path("i");
  layInstallation(state.installDir, path("ppdkwo"));
  writeUninstallScript("", noManifest());
  const std::string script = read(path("i/etc/UNINSTALLPLOVA"));
  EXPECT_EQ(withDateMasked(script), expectedUninstallScript(path("i"), ""));
  // With no package PPD directory there is no "/ppd" line at all.
  EXPECT_EQ(script.find("delDir /ppd\n"), std::string::npos);
}

TEST_F(UninstallScript, RunsAndRemovesOnlyOnYes) {
  state.installDir = path("i");
  layInstallation(state.installDir, path("ppdkwo"));
  writeUninstallScript(path("ppdkwo"), noManifest());
  const std::string script = runnable(path("i/etc/UNINSTALLPLOVA"));
  ASSERT_EQ(::symlink(path("i/bin/woxgsfilter").c_str(), path("usrbin-woxgsfilter").c_str()), 0);

  // Empty answer: the default no. Unknown words ask again.
  EXPECT_EQ(runWith(script, "\n"),
            "De-installation of 'Plova 4.0-0'\nDo you really want to de-install Plova 3.0? [no]? \n");
  EXPECT_EQ(runWith(script, "maybe\nNo\n"),
            "De-installation of 'Plova 4.0-0'\nDo you really want to de-install Plova 3.0? [no]? \n"
            "Answer with yes or no please.\nDo you really want to de-install Plova 3.0? [no]? \n");
  EXPECT_TRUE(std::filesystem::exists(path("i/bin/setup")));
  EXPECT_TRUE(std::filesystem::is_symlink(path("usrbin-woxgsfilter")));

  // "o" is taken as yes, as is "O" in the next test.
  runWith(script, "o\n");
  // The package's files and directories go; what is not the package's
  // (keep/) stays, and with it the install directory.
  for (const char* gone : {"i/plovaInfo4.0", "i/bin", "i/etc"})
    EXPECT_FALSE(std::filesystem::exists(path(gone))) << gone;
  EXPECT_TRUE(std::filesystem::is_directory(path("i/keep")));
  std::filesystem::remove(path("i/keep"));
  // Once keep/ is gone, the second run's delEmptyDir finds the install directory empty and removes
  // it.
  runWith(script, "o\n");
  EXPECT_FALSE(std::filesystem::exists(path("i")));  // nothing else left: it goes too
  EXPECT_FALSE(std::filesystem::exists(path("ppdkwo/ppd")));
  EXPECT_TRUE(std::filesystem::exists(path("ppdkwo/other.ppd")));
  // The link went before the filter it points to, so it is not left dangling.
  EXPECT_FALSE(std::filesystem::is_symlink(path("usrbin-woxgsfilter")));
}

TEST_F(UninstallScript, YesInAnyCaseCounts) {
  // The installation is laid out again on each pass, because the previous answer removed it.
  for (const char* yes : {"y\n", "Y\n", "yes\n", "YeS\n", "O\n"}) {
    state.installDir = path("i");
    layInstallation(state.installDir, path("ppdkwo"));
    writeUninstallScript("", noManifest());
    runWith(runnable(path("i/etc/UNINSTALLPLOVA")), yes);
    EXPECT_FALSE(std::filesystem::exists(path("i/bin"))) << yes;
  }
}

TEST_F(UninstallScript, PathsWithBlanksAndShellCharactersStayOnePath) {
  // Without quoting, "rm -rf <dir>/my dir" would remove <dir>/my and ./dir.
  state.installDir = path("my dir;$(touch pwned)");
  const std::string packagePpdDir = path("p p");
  state.cmdRm = "/bin/rm";
  layInstallation(state.installDir, packagePpdDir);
  for (const char* decoy : {"my", "dir", "p"}) ::mkdir(path(decoy).c_str(), 0755);
  writeUninstallScript(packagePpdDir, noManifest());
  const std::string script = read(state.installDir + "/etc/UNINSTALLPLOVA");
  // Since some path needs quoting, the helpers quote "$1", and the install directory is passed
  // single-quoted.
  EXPECT_NE(script.find("if [ -d \"$1\" ] ; then\n  /bin/rm -rf \"$1\"\n"), std::string::npos);
  EXPECT_NE(script.find("delEmptyDir '" + state.installDir + "'\n"), std::string::npos);
  const std::string runnableScript = runnable(state.installDir + "/etc/UNINSTALLPLOVA");
  WorkingDir inside(dir_);
  runWith(runnableScript, "yes\n");
  EXPECT_FALSE(std::filesystem::exists(state.installDir + "/bin"));
  EXPECT_FALSE(std::filesystem::exists(state.installDir + "/etc"));
  EXPECT_FALSE(std::filesystem::exists(packagePpdDir + "/ppd"));
  for (const char* decoy : {"my", "dir", "p"}) EXPECT_TRUE(std::filesystem::exists(path(decoy))) << decoy;
  // pwned exists neither in the working directory nor in /, so no command substitution ran.
  EXPECT_FALSE(std::filesystem::exists(path("pwned")));
  EXPECT_FALSE(std::filesystem::exists("/pwned"));
}

TEST_F(UninstallScript, ALinkAtItsNameIsReplacedNeverWrittenThrough) {
  state.installDir = path("i");
  layInstallation(state.installDir, path("ppdkwo"));
  write(path("victim"), "keep");
  // A link to victim is planted at the script's name. Afterwards victim is unchanged, and the name
  // holds a regular file with mode 0755.
  ASSERT_EQ(::symlink(path("victim").c_str(), path("i/etc/UNINSTALLPLOVA").c_str()), 0);
  writeUninstallScript("", noManifest());
  EXPECT_EQ(read(path("victim")), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(path("i/etc/UNINSTALLPLOVA")));
  EXPECT_EQ(modeOf(path("i/etc/UNINSTALLPLOVA")), 0755u);
  EXPECT_EQ(withDateMasked(read(path("i/etc/UNINSTALLPLOVA"))), expectedUninstallScript(path("i"), ""));
}

// The files the manifest installed are removed with the fixed ones; a
// directory the package shares keeps what is not the package's.
TEST_F(UninstallScript, RemovesTheManifestsFilesAndKeepsOthers) {
  state.installDir = path("i");
  layInstallation(state.installDir, path("ppdkwo"));
  for (const char* f : {"pkg/README", "pkg/bin/setup", "pkg/bin/woxnc", "pkg/man/man8/setup.8"})
    unit_test::writeFile(path(f), "x");
  for (const char* f : {"i/README", "i/bin/woxnc", "i/man/man8/setup.8", "i/bin/mytool"}) unit_test::writeFile(path(f), "x");
  const InstallItem items[] = {{"README", ".", 0644}, {"bin/*", "./bin", 0755}, {".", "./man", 0},
                               {"man/man8/*.8", "./man/man8", 0644}};
  const ManifestPaths manifest = manifestPaths(items, state.installDir, path("pkg"));
  writeUninstallScript("", manifest);
  EXPECT_EQ(withDateMasked(read(path("i/etc/UNINSTALLPLOVA"))),
            expectedUninstallScript(path("i"), "", "/bin/rm",
                                    {path("i/README"), path("i/bin/woxnc"), path("i/man/man8/setup.8")},
                                    {path("i/man/man8"), path("i/etc"), path("i/bin"), path("i/man")}));
  runWith(runnable(path("i/etc/UNINSTALLPLOVA")), "yes\n");
  for (const char* gone : {"i/README", "i/bin/woxnc", "i/bin/setup", "i/man", "i/etc"})
    EXPECT_FALSE(std::filesystem::exists(path(gone))) << gone;
  // mytool is not the package's. It survives, and it keeps bin from being removed as empty.
  EXPECT_TRUE(std::filesystem::exists(path("i/bin/mytool")));
}

}  // namespace
