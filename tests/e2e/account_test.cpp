// One account of each run, seen from outside: the run record every run
// writes beside its log (install, a second run that changes nothing, a run
// that stops, a removal), the queue moves kept for a rollback, and the
// progress display and summary that only a terminal gets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

#include "tests/throwaway_root.h"

using ::testing::HasSubstr;
using ::testing::Not;
using Json = nlohmann::json;

namespace {

// Shell helpers of these scenarios, put before each one (make_queue and
// restarting_systemctl are e2e_lib.sh's).
//  keep NAME                            copies the run record to $OUT/NAME.json
constexpr const char* kHelpers = R"SH(
keep() { cp /var/log/Plova4.0_UpdateRecord.json "$OUT/$1.json"; }
)SH";

RootRun runScenario(const std::string& script) { return runInRoot(std::string(kHelpers) + script); }

Json json(const std::string& text) {
  Json document = Json::parse(text, nullptr, false);
  EXPECT_FALSE(document.is_discarded()) << text;
  return document;
}

// The queue entries of a record by the PPD file each one is about.
std::map<std::string, Json> queuesByPpd(const Json& record) {
  std::map<std::string, Json> queues;
  for (const Json& q : record["queues"]) queues[q["ppd"].get<std::string>()] = q;
  return queues;
}

bool lists(const Json& array, const std::string& item) {
  for (const Json& element : array)
    if (element == item) return true;
  return false;
}

}  // namespace

TEST(RunRecord, EveryRunWritesOneAndASecondIdenticalRunRecordsNoChange) {
  auto run = runScenario(R"SH(
    restarting_systemctl
    start_cupsd || exit 1
    make_queue Q_PS Velor_Lumen_1580n-PS.ppd PageSize=A4 Duplex=DuplexNoTumble
    make_queue Q_PCL Velor_Lumen_6430-PCL.ppd PageSize=Legal InputSlot=Envelope
    lay_package
    WOXLPMODE=CUPS run_setup >/dev/null 2>"$OUT/install.err"; keep install
    cp /var/log/Plova4.0_QueueMoves.json "$OUT/moves.install"
    WOXLPMODE=CUPS run_setup >/dev/null 2>"$OUT/again.err"; keep again
    cp /var/log/Plova4.0_UpdateRecord.json.1 "$OUT/again.1.json"
    cp /var/log/Plova4.0_QueueMoves.json "$OUT/moves.again"
    WOXLPMODE=LPRNG run_setup >/dev/null 2>"$OUT/refused.err"; keep refused
    echo no | WOXLPMODE=CUPS /opt/kwo/bin/setup -d >/dev/null 2>&1; keep declined
    echo yes | WOXLPMODE=CUPS /opt/kwo/bin/setup -d >/dev/null 2>"$OUT/deinstall.err"; keep deinstall
    stat -c '%a %U' /var/log/Plova4.0_UpdateRecord.json >"$OUT/record.mode"
  )SH");
  ASSERT_EQ(run.status, 0) << run.err;
  // Standard error is what it always was: nothing is added off a terminal.
  EXPECT_EQ(run.file("install.err") + run.file("again.err") + run.file("refused.err"), "");
  EXPECT_EQ(run.file("deinstall.err"), "Plova 4.0-0 has been un-installed from the system.\n\n");
  EXPECT_EQ(run.file("record.mode"), "644 root\n");

  const Json install = json(run.file("install.json"));
  EXPECT_EQ(install["package"], "Plova");
  EXPECT_EQ(install["program"], "setup");
  EXPECT_EQ(install["mode"], "install");
  EXPECT_EQ(install["scheduler"], "CUPS");
  EXPECT_TRUE(install["cupsVersion"].is_number());
  EXPECT_EQ(install["installDir"], "/opt/kwo");
  EXPECT_EQ(install["completed"], true);
  EXPECT_TRUE(install["stopReason"].is_null());
  EXPECT_EQ(install["failures"], Json::array());
  EXPECT_LE(install["started"].get<std::string>(), install["ended"].get<std::string>());
  // Run from the install directory itself, the programs are in place
  // already: what it installs is its own files and the PPD files.
  const Json& files = install["filesInstalled"];
  for (const char* path : {"/opt/kwo/plovaInfo4.0", "/opt/kwo/etc/UNINSTALLPLOVA", "/usr/bin/woxgsfilter",
                           "/usr/share/ppd/kwo/Velor_Lumen_1580n-PS.ppd.gz"})
    EXPECT_TRUE(lists(files, path)) << path << " in " << files.dump();
  EXPECT_FALSE(lists(files, "/opt/kwo/bin/setup"));

  const auto queues = queuesByPpd(install);
  ASSERT_TRUE(queues.count("/etc/cups/ppd/Q_PS.ppd")) << install["queues"].dump();
  const Json& ps = queues.at("/etc/cups/ppd/Q_PS.ppd");
  EXPECT_EQ(ps["name"], "Q_PS");
  EXPECT_EQ(ps["oldModel"], "\"Velor Lumen 1580n PS\"");
  EXPECT_EQ(ps["oldVersion"], 1);
  EXPECT_EQ(ps["newPpd"], "/usr/share/ppd/kwo/Velor_Lumen_1580n-PS.ppd.gz");
  EXPECT_EQ(ps["carried"]["PageSize"], "A4");
  EXPECT_EQ(ps["carried"]["Duplex"], "DuplexNoTumble");
  EXPECT_EQ(ps["dropped"], Json::object());
  EXPECT_EQ(ps["backup"], "/usr/share/Q_PS.ppd.rpmsave");
  EXPECT_EQ(ps["outcome"], "moved");
  const Json& pcl = queues.at("/etc/cups/ppd/Q_PCL.ppd");
  EXPECT_EQ(pcl["dropped"], (Json{{"InputSlot", "Envelope"}}));
  EXPECT_FALSE(pcl["carried"].contains("InputSlot"));
  // The older copies CUPS keeps are moved and recorded as well.
  EXPECT_EQ(queues.at("/etc/cups/ppd/Q_PS.ppd.O")["outcome"], "moved");

  // The second run changed nothing: no file, no queue; the first record is
  // kept as .1, and the queue moves stay those of the first run.
  const Json again = json(run.file("again.json"));
  EXPECT_EQ(again["mode"], "upgrade");
  EXPECT_EQ(again["completed"], true);
  EXPECT_EQ(again["filesInstalled"], Json::array());
  EXPECT_EQ(again["queues"], Json::array());
  EXPECT_EQ(run.file("again.1.json"), run.file("install.json"));
  EXPECT_EQ(run.file("moves.again"), run.file("moves.install"));
  const Json moves = json(run.file("moves.install"));
  EXPECT_EQ(moves["queues"].size(), install["queues"].size());
  EXPECT_EQ(moves["queues"][0]["ppdChecksum"].get<std::string>().size(), 64u);

  const Json refused = json(run.file("refused.json"));
  EXPECT_EQ(refused["completed"], false);
  EXPECT_EQ(refused["stopReason"], "no running CUPS daemon found");
  EXPECT_EQ(refused["scheduler"], "LPRNG");
  EXPECT_TRUE(refused["cupsVersion"].is_null());

  const Json declined = json(run.file("declined.json"));
  EXPECT_EQ(declined["mode"], "deinstall");
  EXPECT_EQ(declined["stopReason"], "declined by the user");

  const Json deinstall = json(run.file("deinstall.json"));
  EXPECT_EQ(deinstall["mode"], "deinstall");
  EXPECT_EQ(deinstall["completed"], true);
  EXPECT_EQ(deinstall["failures"], Json::array());
  EXPECT_TRUE(lists(deinstall["filesRemoved"], "/opt/kwo/plovaInfo4.0"));
  EXPECT_TRUE(lists(deinstall["filesRemoved"], "/opt/kwo/bin"));
  EXPECT_FALSE(lists(deinstall["filesRemoved"], "/opt/kwo/plova"));  // never there
}

TEST(RunRecord, QueuesLeftAloneSayWhyAndFailuresAreListed) {
  auto run = runScenario(R"SH(
    printf '#!/bin/sh\nexit 0\n' >/usr/bin/systemctl; chmod 755 /usr/bin/systemctl
    mkdir -p /etc/cups/ppd
    for q in Q1 Q2 Q3; do cp $GEN1/Velor_Lumen_1580n-PS.ppd /etc/cups/ppd/$q.ppd; done
    # Q3's backup cannot be made: a directory stands at its name.
    mkdir -p /usr/share/Q3.ppd.rpmsave
    lay_package
    # Yes to the installation; then, in the order the directory lists the
    # queues (the order they are asked in), no for Q1 and yes for the others.
    { echo yes; ls -U /etc/cups/ppd | sed 's/^Q1\.ppd$/no/; s/^Q.\.ppd$/yes/'; } >"$OUT/answers"
    WOXLPMODE=CUPS run_setup -q1 <"$OUT/answers" >"$OUT/setup.out" 2>"$OUT/setup.err"
    keep asked
  )SH");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.file("setup.err"), "");
  const Json record = json(run.file("asked.json"));
  std::map<std::string, std::string> outcomes;
  for (const Json& q : record["queues"]) outcomes[q["name"].get<std::string>()] = q["outcome"].get<std::string>();
  ASSERT_EQ(outcomes.size(), 3u) << record["queues"].dump();
  EXPECT_EQ(outcomes["Q1"], "declined") << run.file("answers");
  EXPECT_EQ(outcomes["Q2"], "moved");
  EXPECT_EQ(outcomes["Q3"], "backup failed");
  EXPECT_EQ(record["failures"], (Json{"printer Q3: backup failed"}));
  EXPECT_EQ(record["completed"], true);
}

TEST(TerminalSummary, ProgressAndSummaryOnATerminalOnly) {
  auto run = runScenario(R"SH(
    restarting_systemctl
    start_cupsd || exit 1
    make_queue Q_PS Velor_Lumen_1580n-PS.ppd PageSize=A4
    make_queue Q_MFP Velor_Lumen_1750_MFP-PS.ppd
    lay_package
    # The package has no new PPD file for the MFP: that queue stays.
    rm /opt/kwo/ppd/Velor_Lumen_1750_MFP-PS.ppd.gz
    # On a terminal, with the scheduler probes: progress and summary.
    TERM=xterm script -qec "cd /opt/kwo/bin && ./setup" /dev/null >"$OUT/tty.out"
    cp /var/log/Plova4.0_UpdateLog "$OUT/tty.log"
    # Again without a terminal: nothing on standard error.
    (cd /opt/kwo/bin && ./setup) >"$OUT/plain.out" 2>"$OUT/plain.err"
  )SH");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string tty = run.file("tty.out");

  // Each long step drew its line and cleared it again.
  for (const char* step : {"Looking for the print scheduler ...", "Asking CUPS for its version ...",
                           "Copying ppd/*.ppd.gz ...", "Restarting CUPS ..."})
    EXPECT_THAT(tty, HasSubstr(std::string("\r\033[K") + step + "\r")) << step;
  EXPECT_THAT(tty, HasSubstr(" of 3: Q_PS\r"));
  EXPECT_THAT(tty, HasSubstr(" of 3: Q_MFP\r"));
  EXPECT_THAT(tty, HasSubstr("\r\033[K\rPlova 4.0-0 installation completed.\r\n"));

  // The summary: what was installed, moved and left alone, and where to look.
  EXPECT_THAT(tty, HasSubstr("  Files installed: "));
  EXPECT_THAT(tty, HasSubstr("  Queues moved: Q_PS\r\n"));
  EXPECT_THAT(tty, HasSubstr("  Queues left alone: Q_MFP (no new PPD)\r\n"));
  EXPECT_THAT(tty, HasSubstr("  Log: /var/log/Plova4.0_UpdateLog\r\n"));
  EXPECT_THAT(tty, HasSubstr("  Backups: /usr/share/Q_PS.ppd.rpmsave, /usr/share/Q_PS.ppd.O.rpmsave\r\n"));
  EXPECT_THAT(tty, HasSubstr("  Record: /var/log/Plova4.0_UpdateRecord.json\r\n"));
  EXPECT_THAT(tty, Not(HasSubstr("Failures")));
  // The log is the log, terminal or not.
  EXPECT_THAT(run.file("tty.log"), Not(HasSubstr("queue 1 of")));
  EXPECT_THAT(run.file("tty.log"), Not(HasSubstr("Queues moved")));

  EXPECT_EQ(run.file("plain.out"), "");
  EXPECT_EQ(run.file("plain.err"), "");
}
