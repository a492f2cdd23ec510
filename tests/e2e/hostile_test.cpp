// setup on a machine that other users log in to: one table of hostile cases,
// each in a throwaway root of its own. The other user is uid 65534; what it
// plants (links, programs, files it holds open) it plants with its own
// rights, before root runs setup. Afterwards no program of its making has run
// as root (the marker /var/tmp/pwned is absent), the host's /etc/passwd and
// /etc/shadow (the targets of its links) are unchanged, and nothing outside
// the row's expected paths was touched, as the root's upper directory shows;
// each row checks what else must hold (modes, owners, log lines).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/golden.h"
#include "tests/throwaway_root.h"

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// Shell helpers of the scenarios.
//   as_nobody CMD...       CMD as uid and gid 65534, with no other groups
//   plant_program PATH     the other user's program at PATH: run by anyone,
//                          it leaves the marker /var/tmp/pwned
//   stub_lpadmin           lpadmin and lpstat succeed at once, doing nothing
//   info_with QUEUE...     /opt/kwo/plovaInfo4.0 as a new installation
//                          writes it, the queues in its printers block
//   keep_log NAME          the run's log as $OUT/NAME.log
constexpr const char* kHelpers = R"SH(
as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
plant_program() {
  as_nobody sh -c 'printf "#!/bin/sh\ntouch /var/tmp/pwned\n" >"$1" && chmod 755 "$1"' - "$1"
}
stub_lpadmin() {
  for c in $(command -v lpadmin) $(command -v lpstat); do printf '#!/bin/sh\nexit 0\n' >"$c"; done
}
info_with() {
  { printf '#\n# Plova 4.0 Information File\n#\n%%%%WOXBLOCK_GENERAL_BEGIN\nUSRDIR          /opt/kwo\n'
    printf '%%%%WOXBLOCK_GENERAL_END\n%%%%WOXBLOCK_PRINTERS_BEGIN\nDefault\n'
    printf '%s\n' "$@"
    printf '%%%%WOXBLOCK_PRINTERS_END\n%%%%WOXEND\n'; } >/opt/kwo/plovaInfo4.0
}
keep_log() { cp /var/log/Plova4.0_UpdateLog "$OUT/$1.log"; }
)SH";

// What an installation in place (/opt/kwo) and the survey before it touch.
const std::vector<std::string> kPackagePaths = {"/opt/kwo", "/usr/share/ppd/kwo", "/usr/share/cups/model/kwo",
                                                "/usr/bin/woxgsfilter"};

struct Hostile {
  const char* name;
  std::string scenario;
  std::vector<std::string> mayTouch;  // besides kPackagePaths
  std::function<void(const RootRun&)> holds;
};

void expectEntry(const RootRun& run, const std::string& path, char type, unsigned mode,
                 const std::string& owner = "root:root") {
  ASSERT_TRUE(run.touched(path)) << path;
  const TouchedPath& t = run.paths.at(path);
  EXPECT_EQ(t.type, type) << path;
  EXPECT_EQ(t.mode, mode) << path << std::oct << " mode " << t.mode;
  EXPECT_EQ(t.owner, owner) << path;
}

// Rows are shown by their names.
void PrintTo(const Hostile& c, std::ostream* out) { *out << c.name; }

// The touched paths outside the expected ones, without the directories
// that only hold an expected path (/usr/bin, once the filter's link came and
// went, shows as a directory of its own in the upper directory).
std::vector<std::string> unexpectedPaths(const RootRun& run, const std::vector<std::string>& expected) {
  std::vector<std::string> unexpected;
  for (const std::string& path : run.touchedOutside(expected)) {
    bool holdsExpected = false;
    for (const std::string& e : expected) holdsExpected = holdsExpected || e.rfind(path + "/", 0) == 0;
    if (!(holdsExpected && run.paths.at(path).type == 'd')) unexpected.push_back(path);
  }
  return unexpected;
}

void expectUnchanged(const RootRun& run, const std::string& path) {
  EXPECT_FALSE(run.touched(path)) << path << " changed";
}

const std::vector<Hostile> kCases = {
    // 1. No world-writable directory. Every directory the installation makes
    // is 0755: the other user can neither plant in the install directory
    // nor move root's bin away.
    {"DirectoriesSetupMakesAreRootsAlone",
     R"SH(
      lay_package /tmp/pkg
      sed 's|^@@NULL|README /usr/lib/plovatest 00644\n@@NULL|' /tmp/pkg/etc/PLOVAINST.CONF >/tmp/pkg/etc/HOSTILE.CONF
      (cd /tmp/pkg && WOXLPMODE=CUPS bin/setup -i HOSTILE.CONF 2>/dev/null)
      as_nobody touch /opt/kwo/planted 2>/dev/null
      as_nobody mv /opt/kwo/bin /var/tmp/bin 2>/dev/null
      as_nobody touch /usr/lib/plovatest/planted 2>/dev/null
    )SH",
     {"/usr/lib/plovatest"},
     [](const RootRun& run) {
       for (const char* dir : {"/opt/kwo", "/opt/kwo/bin", "/opt/kwo/etc", "/opt/kwo/man", "/opt/kwo/man/man8",
                               "/usr/lib/plovatest", "/usr/share/ppd/kwo"})
         expectEntry(run, dir, 'd', 0755);
       EXPECT_FALSE(run.touched("/opt/kwo/planted"));
       EXPECT_FALSE(run.touched("/var/tmp/bin"));
       EXPECT_FALSE(run.touched("/usr/lib/plovatest/planted"));
     }},
    // An install directory an earlier version left 0777 is tightened.
    {"WorldWritableInstallDirectoryIsTightened",
     R"SH(
      lay_package
      chmod 0777 /opt/kwo
      WOXLPMODE=CUPS run_setup 2>/dev/null
      as_nobody touch /opt/kwo/planted 2>/dev/null
    )SH",
     {},
     [](const RootRun& run) {
       expectEntry(run, "/opt/kwo", 'd', 0755);
       EXPECT_FALSE(run.touched("/opt/kwo/planted"));
       EXPECT_THAT(run.log(), HasSubstr("The installation directory '/opt/kwo' could be changed by other users "
                                        "(mode 0777); its mode is now 0755.\n"));
     }},

    // 2. Files root writes are never reused or written through links. A link
    // planted at the information file's name (while the install directory
    // was still 0777) leads nowhere.
    {"InformationFileThroughAPlantedLink",
     R"SH(
      lay_package
      chmod 0777 /opt/kwo
      as_nobody ln -s /etc/passwd /opt/kwo/plovaInfo4.0
      WOXLPMODE=CUPS run_setup 2>/dev/null
    )SH",
     {},
     [](const RootRun& run) {
       expectEntry(run, "/opt/kwo/plovaInfo4.0", 'f', 0755);
       EXPECT_EQ(run.written("/opt/kwo/plovaInfo4.0"), expectedInfoFile("/opt/kwo"));
     }},
    // The other user's own file at that name, held open to write a printers
    // block of its choosing into what root wrote, for the next setup -d.
    {"InformationFileHeldOpenByItsMaker",
     R"SH(
      lay_package
      chmod 0777 /opt/kwo
      as_nobody sh -c 'exec 3<>/opt/kwo/plovaInfo4.0
        while [ ! -e /tmp/go ]; do sleep 0.05; done
        printf "%%%%WOXBLOCK_PRINTERS_BEGIN\nvictim\n" >&3' & a=$!
      while [ ! -e /opt/kwo/plovaInfo4.0 ]; do sleep 0.05; done
      WOXLPMODE=CUPS run_setup 2>/dev/null
      touch /tmp/go; wait $a
    )SH",
     {},
     [](const RootRun& run) {
       expectEntry(run, "/opt/kwo/plovaInfo4.0", 'f', 0755);
       EXPECT_EQ(run.written("/opt/kwo/plovaInfo4.0"), expectedInfoFile("/opt/kwo"));
       EXPECT_THAT(run.log(), HasSubstr("belongs to user 65534, neither root nor the user running setup"));
     }},
    {"UninstallScriptThroughAPlantedLink",
     R"SH(
      lay_package
      chmod 0777 /opt/kwo/etc
      as_nobody ln -s /etc/shadow /opt/kwo/etc/UNINSTALLPLOVA
      WOXLPMODE=CUPS run_setup 2>/dev/null
    )SH",
     {},
     [](const RootRun& run) {
       expectEntry(run, "/opt/kwo/etc/UNINSTALLPLOVA", 'f', 0755);
       EXPECT_EQ(withDateMasked(run.written("/opt/kwo/etc/UNINSTALLPLOVA")),
                 expectedPackageUninstallScript("/opt/kwo", "/usr/share/ppd/kwo", "/usr/bin/rm"));
     }},
    // A queue's directory made by the other user while /opt/kwo was 0777:
    // its configuration file is a link to a file of root's that holds the
    // version marker the update raises.
    {"QueueConfigurationFileThroughAPlantedLink",
     R"SH(
      start_cupsd || exit 1
      lpadmin -p Q1 -E -v file:///dev/null -P /run/fixtures/ppd-gen1/Velor_Lumen_1580n-PS.ppd 2>/dev/null
      printf '%%%%PLOVA_VERSION_1.0\nroot only\n' >/etc/plova-victim.conf
      lay_package
      chmod 0777 /opt/kwo
      as_nobody mkdir -p /opt/kwo/Q1/root
      as_nobody ln -s /etc/plova-victim.conf /opt/kwo/Q1/root/plovaConfig
      WOXLPMODE=CUPS run_setup 2>/dev/null
    )SH",
     {"/etc/cups", "/etc/plova-victim.conf", "/usr/share/Q1.ppd.rpmsave", "/var/cache/cups", "/var/spool/cups"},
     [](const RootRun& run) {
       EXPECT_EQ(run.written("/etc/plova-victim.conf"), "%%PLOVA_VERSION_1.0\nroot only\n");
       expectEntry(run, "/opt/kwo/Q1/root/plovaConfig", 'l', 0777, "nobody:nogroup");
       EXPECT_THAT(run.log(), HasSubstr("Copying "));  // the queue itself was moved
       EXPECT_THAT(run.log(), Not(HasSubstr("processPrinterConfig(Q1)")));
     }},
    // A log directory a group of other users may write (as some systems
    // keep /var/log): a link at the log's name is not written through.
    {"LogThroughAPlantedLink",
     R"SH(
      lay_package
      chgrp 65534 /var/log && chmod 0775 /var/log
      as_nobody ln -s /etc/shadow /var/log/Plova4.0_UpdateLog
      WOXLPMODE=CUPS run_setup 2>/dev/null
      if [ -L /var/log/Plova4.0_UpdateLog ]; then echo link; else stat -c '%U %a' /var/log/Plova4.0_UpdateLog; fi >"$OUT/log-entry"
    )SH",
     {},
     [](const RootRun& run) {
       EXPECT_EQ(run.file("log-entry"), "root 644\n");
       EXPECT_THAT(run.log(), HasSubstr("Starting Plova 4.0-0 installation : "));
     }},

    // 3. Package PPD files never land in /tmp, where the other user's link
    // would take them anywhere.
    {"PpdFilesNeverGoToTmp",
     R"SH(
      rm -rf /usr/share/cups/model /usr/share/ppd /usr/share/foomatic /opt/share
      lay_package
      for f in /opt/kwo/ppd/*; do as_nobody ln -s /etc/passwd "/tmp/${f##*/}"; done
      WOXLPMODE=CUPS run_setup 2>/dev/null
      find /tmp -name '*.ppd*' ! -type l >"$OUT/tmp-new"
    )SH",
     {"/usr/share/cups", "/usr/share/ppd", "/usr/share/foomatic"},
     [](const RootRun& run) {
       EXPECT_THAT(run.log(), HasSubstr("No PPD directory to receive ppd/*.ppd.gz; it is not copied.\n"));
       EXPECT_THAT(run.log(), Not(HasSubstr("to /tmp")));
       EXPECT_EQ(run.file("tmp-new"), "");
     }},

    // 4. Programs are run only from root's own places. A root cupsd in the
    // listing whose real user is the other user (a pending su): its prefix
    // would make setup -d run the other user's lpadmin.
    {"CupsPrefixOfAProcessWhoseRealUserIsNotRoot",
     R"SH(
      lay_package && info_with q1 && stub_lpadmin
      as_nobody mkdir -p /var/tmp/evil/sbin /var/tmp/evil/bin
      as_nobody ln -s /bin/sleep /var/tmp/evil/sbin/cupsd
      for c in lpadmin lpstat; do plant_program /var/tmp/evil/bin/$c; plant_program /var/tmp/evil/sbin/$c; done
      setpriv --ruid=65534 /var/tmp/evil/sbin/cupsd 60 & p=$!
      sleep 0.2
      ps -ef | grep '[e]vil' >"$OUT/ps"
      echo yes | run_setup -d >/dev/null 2>&1
      kill $p
    )SH",
     {"/var/tmp/evil", "/usr/sbin/lpadmin", "/usr/bin/lpstat"},
     [](const RootRun& run) {
       EXPECT_THAT(run.file("ps"), ::testing::StartsWith("root "));  // ps shows it as root's
       EXPECT_THAT(run.log(), HasSubstr("System Scheduler = CUPS\n"));
       EXPECT_THAT(run.log(), Not(HasSubstr("CUPS binary dir: /var/tmp/evil")));
       EXPECT_THAT(run.log(), HasSubstr("lpadmin = /usr/sbin/lpadmin\n"));
       EXPECT_THAT(run.log(), HasSubstr("Deleting the Plova printer: q1.\n"));
     }},
    // Root's own process, but a program the other user can change.
    {"CupsPrefixOfAProgramOthersCanChange",
     R"SH(
      lay_package && info_with q1 && stub_lpadmin
      as_nobody mkdir -p /var/tmp/evil/sbin /var/tmp/evil/bin
      as_nobody ln -s /bin/sleep /var/tmp/evil/sbin/cupsd
      for c in lpadmin lpstat; do plant_program /var/tmp/evil/bin/$c; plant_program /var/tmp/evil/sbin/$c; done
      /var/tmp/evil/sbin/cupsd 60 & p=$!
      sleep 0.2
      echo yes | run_setup -d >/dev/null 2>&1
      kill $p
    )SH",
     {"/var/tmp/evil", "/usr/sbin/lpadmin", "/usr/bin/lpstat"},
     [](const RootRun& run) {
       EXPECT_THAT(run.log(), Not(HasSubstr("CUPS binary dir: /var/tmp/evil")));
       EXPECT_THAT(run.log(), HasSubstr("lpadmin = /usr/sbin/lpadmin\n"));
     }},
    // The version probe runs <sourceDir>/woxnc; in place that is
    // /opt/kwo/woxnc, which anyone could make while /opt/kwo was 0777.
    {"NetworkClientOfTheOtherUser",
     R"SH(
      lay_package
      chmod 0777 /opt/kwo
      plant_program /opt/kwo/woxnc
      WOXLPMODE=CUPS run_setup 2>/dev/null
    )SH",
     {},
     [](const RootRun& run) {
       EXPECT_THAT(run.log(), HasSubstr("Network client '/opt/kwo/woxnc' not used: others than root can change it "
                                        "or its directory.\n"));
       expectEntry(run, "/opt/kwo/woxnc", 'f', 0755, "nobody:nogroup");
     }},

    // 5. De-installation removes only what the package installed: / and
    // the system's directories are refused outright, for removal and
    // installation alike.
    {"SystemDirectoriesAreRefused",
     R"SH(
      lay_package
      WOXLPMODE=CUPS run_setup -u /usr/local 2>>"$OUT/err"
      WOXLPMODE=CUPS run_setup 2>/dev/null
      find /opt/kwo | sort >"$OUT/before"
      for d in /usr/local / /etc/; do
        echo yes | WOXLPMODE=CUPS run_setup -d -u "$d" >/dev/null 2>>"$OUT/err"
      done
      find /opt/kwo | sort >"$OUT/after"
    )SH",
     {},
     [](const RootRun& run) {
       for (const char* d : {"/usr/local", "/", "/etc/"})
         EXPECT_THAT(run.file("err"), HasSubstr(std::string("Refused: '") + d +
                                                "' is a system directory, not one of Plova's own; nothing is "
                                                "installed into it or removed from it.\n\n"));
       EXPECT_THAT(run.file("err"), Not(HasSubstr("un-installed")));
       EXPECT_THAT(run.log(), HasSubstr("Refused: '/etc/' is a system directory"));
       EXPECT_EQ(run.file("after"), run.file("before"));
     }},
    // A file of the administrator's in the package's etc: setup -d takes
    // the package's files (README and manual pages included) and keeps the
    // directory for the file that is not the package's.
    {"DeinstallationKeepsWhatIsNotThePackages",
     R"SH(
      lay_package
      WOXLPMODE=CUPS run_setup 2>/dev/null
      echo site >/opt/kwo/etc/site.conf
      echo yes | WOXLPMODE=CUPS run_setup -d >/dev/null 2>&1
      find /opt/kwo | sort >"$OUT/left"
    )SH",
     {},
     [](const RootRun& run) {
       EXPECT_EQ(run.file("left"), "/opt/kwo\n/opt/kwo/etc\n/opt/kwo/etc/site.conf\n");
       EXPECT_THAT(run.log(), HasSubstr("Deleting directory: '/opt/kwo/etc' - Not possible!\n"
                                        "Kept directory '/opt/kwo/etc': it holds what is not Plova's.\n"));
     }},
    // The uninstall script follows the same rule.
    {"UninstallScriptKeepsWhatIsNotThePackages",
     R"SH(
      lay_package /tmp/pkg
      (cd /tmp/pkg && WOXLPMODE=CUPS bin/setup -u /opt/other 2>/dev/null)
      echo mine >/opt/other/bin/mytool
      echo o | sh /opt/other/etc/UNINSTALLPLOVA >/dev/null
      find /opt/other | sort >"$OUT/left"
    )SH",
     {"/opt/other"},
     [](const RootRun& run) {
       EXPECT_EQ(run.file("left"), "/opt/other\n/opt/other/bin\n/opt/other/bin/mytool\n");
     }},

    // 6. /dev keeps what is not a queue's plain file: queues named like
    // the system's entries there take nothing with them.
    {"DevKeepsWhatIsNotAQueuesFile",
     R"SH(
      lay_package && info_with stdout fd shm pts q1 && stub_lpadmin
      echo job >/dev/q1
      ls -l /dev | grep -v -e '^total' -e ' q1$' >"$OUT/before"
      echo yes | WOXLPMODE=CUPS run_setup -d >/dev/null 2>&1
      ls -l /dev | grep -v '^total' >"$OUT/after"
    )SH",
     {"/usr/sbin/lpadmin", "/usr/bin/lpstat"},
     [](const RootRun& run) {
       EXPECT_EQ(run.file("after"), run.file("before"));
       EXPECT_THAT(run.log(), HasSubstr("Deleting the Plova printer: stdout.\n"));
     }},

    // 7. The installation that is removed is the one that was found.
    {"InformationFileOfAnotherDirectory",
     R"SH(
      lay_package
      WOXLPMODE=CUPS run_setup 2>/dev/null
      mkdir -p /opt/other/bin /opt/other/etc && echo tool >/opt/other/bin/setup && echo conf >/opt/other/etc/PLOVAINST.CONF
      find /opt/kwo /opt/other | sort >"$OUT/before"
      echo yes | PLOVAINFO=/opt/kwo/plovaInfo4.0 WOXLPMODE=CUPS run_setup -d -u /opt/other >/dev/null 2>"$OUT/err"
      find /opt/kwo /opt/other | sort >"$OUT/after"
    )SH",
     {"/opt/other"},
     [](const RootRun& run) {
       EXPECT_EQ(run.file("err"), "Refused: the information file /opt/kwo/plovaInfo4.0 records the installation "
                                  "in '/opt/kwo', not in '/opt/other'; nothing is removed.\n\n");
       EXPECT_EQ(run.file("after"), run.file("before"));
     }},

    // 8. The manifest is read whole: the rest of an over-long line would
    // have become an item copying into /etc/cron.d.
    {"ManifestLineLongerThanItsRead",
     R"SH(
      lay_package /tmp/pkg
      long="README ./doc 00644 $(printf '%0236d' 0)etc/plova.pp /etc/cron.d 00644"
      { printf '%s\n' "$long"; cat /tmp/pkg/etc/PLOVAINST.CONF; } >/tmp/pkg/etc/HOSTILE.CONF
      (cd /tmp/pkg && WOXLPMODE=CUPS bin/setup -i HOSTILE.CONF 2>/dev/null)
    )SH",
     {},
     [](const RootRun& run) {
       EXPECT_FALSE(run.touched("/etc/cron.d/plova.pp"));
       EXPECT_FALSE(run.touched("/opt/kwo/doc"));
       EXPECT_THAT(run.log(), HasSubstr("Manifest item 'README' stands on a line longer than 255 characters; the "
                                        "whole line is skipped.\n"));
     }},
    // Files named like options of cp beside a pattern item are copied as
    // files, never obeyed (-s would make links instead of copies).
    {"PatternMatchesFilesNamedLikeOptions",
     R"SH(
      lay_package /tmp/pkg
      echo s >/tmp/pkg/-s && echo v >/tmp/pkg/-v
      { echo '[-R]* ./doc 00644'; cat /tmp/pkg/etc/PLOVAINST.CONF; } >/tmp/pkg/etc/HOSTILE.CONF
      (cd /tmp/pkg && WOXLPMODE=CUPS bin/setup -i HOSTILE.CONF 2>/dev/null)
    )SH",
     {},
     [](const RootRun& run) {
       for (const char* copied : {"/opt/kwo/doc/-s", "/opt/kwo/doc/-v", "/opt/kwo/doc/README"})
         expectEntry(run, copied, 'f', 0644);
       EXPECT_THAT(run.log(), Not(HasSubstr("WRONG")));
     }},
};

class HostileCase : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileCase, Holds) {
  const Hostile& c = GetParam();
  const RootRun run = runInRoot(std::string(kHelpers) + c.scenario);
  EXPECT_FALSE(run.touched("/var/tmp/pwned")) << "a program of the other user ran as root";
  expectUnchanged(run, "/etc/passwd");
  expectUnchanged(run, "/etc/shadow");
  std::vector<std::string> expected = kPackagePaths;
  expected.insert(expected.end(), c.mayTouch.begin(), c.mayTouch.end());
  EXPECT_THAT(unexpectedPaths(run, expected), IsEmpty());
  ASSERT_THAT(run.log(), HasSubstr("Starting Plova 4.0-0 installation")) << run.err;
  c.holds(run);
}

INSTANTIATE_TEST_SUITE_P(OnASharedMachine, HostileCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Hostile>& row) { return row.param.name; });

}  // namespace
