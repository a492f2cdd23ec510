// bin/rollback end to end, with a real cupsd: setup moves the maker's older
// queues, a later run moves nothing, the administrator changes one queue;
// bin/preview bin/rollback foretells the rollback and changes nothing; the
// rollback then puts every other queue back exactly as it was before the
// installation (CUPS's own view of its defaults, its PPD files byte for
// byte), leaves the changed one alone and restarts CUPS once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>

#include "tests/throwaway_root.h"

using ::testing::HasSubstr;
using Json = nlohmann::json;

namespace {

constexpr const char* kScenario = R"SH(
restarting_systemctl  # counts the restarts in $OUT/restarts
# Files and owners of the trees a rollback works in, the CUPS server's own
# state left out.
snapshot() {
  find /etc /opt /usr/share/ppd /usr/share -maxdepth 3 \
    \( -path /var/spool/cups -o -path '/etc/cups/*.conf*' \) -prune -o \
    -printf '%y %m %u:%g %s %T@ %p\n' | sort -k7
  find /var/log -maxdepth 1 -name 'Plova*' -printf '%y %m %s %T@ %p\n' | sort -k5
}
queues() {
  for q in Q_PS Q_PCL Q_KEEP; do lpoptions -p $q -l >"$OUT/$q.$1"; done
  mkdir -p "$OUT/ppd.$1" && cp /etc/cups/ppd/* "$OUT/ppd.$1/"
}
echo "DirtyCleanInterval 0" >>/etc/cups/cupsd.conf
start_cupsd || exit 1
make_queue Q_PS Velor_Lumen_1580n-PS.ppd PageSize=A4 Duplex=DuplexNoTumble InputSlot=Tray2
make_queue Q_PCL Velor_Lumen_6430-PCL.ppd PageSize=Legal InputSlot=Envelope
make_queue Q_KEEP Velor_Lumen_1750_MFP-PS.ppd PageSize=A4
queues before
lay_package
WOXLPMODE=CUPS run_setup >/dev/null 2>&1
queues installed
# A later run that moves nothing, then the administrator changes a queue.
WOXLPMODE=CUPS run_setup >/dev/null 2>&1
lpadmin -p Q_KEEP -o PageSize=Letter
: >"$OUT/restarts"

snapshot >"$OUT/snapshot.before"; pidof cupsd >"$OUT/pid.before"
(cd /opt/kwo && bin/preview --json "$OUT/preview.json" bin/rollback) >"$OUT/preview.txt" 2>"$OUT/preview.err"
echo $? >"$OUT/preview.status"
snapshot >"$OUT/snapshot.previewed"; pidof cupsd >"$OUT/pid.previewed"

(cd /opt/kwo/bin && ./rollback) >"$OUT/rollback.out" 2>"$OUT/rollback.err"
echo $? >"$OUT/rollback.status"
cp /var/log/Plova4.0_UpdateRecord.json "$OUT/rollback.json"
cp /var/log/Plova4.0_RollbackLog "$OUT/rollback.log"
cp /var/log/Plova4.0_QueueMoves.json "$OUT/moves.left"
cp "$OUT/restarts" "$OUT/rollback.restarts"
queues after

# A second rollback finds only the queue that changed since.
(cd /opt/kwo/bin && ./rollback) >"$OUT/again.out" 2>&1
echo $? >"$OUT/again.status"
)SH";

std::set<std::string> ppdFilesOf(const RootRun& run, const std::string& side) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(run.dir / "out" / ("ppd." + side)))
    names.insert(entry.path().filename().string());
  return names;
}

}  // namespace

TEST(Rollback, PutsTheMovedQueuesBackExactlyAndLeavesAChangedOneAlone) {
  auto run = runInRoot(kScenario);
  ASSERT_EQ(run.status, 0) << run.err;
  // The installation did move the queues.
  EXPECT_NE(run.file("Q_PS.installed"), run.file("Q_PS.before"));
  EXPECT_NE(run.file("ppd.installed/Q_PCL.ppd"), run.file("ppd.before/Q_PCL.ppd"));

  // The preview: nothing changed, the live cupsd untouched, and it shows the
  // queues' PPD files it would put back, the one restart, and its record.
  ASSERT_EQ(run.file("preview.status"), "0\n") << run.file("preview.err");
  EXPECT_EQ(run.file("snapshot.previewed"), run.file("snapshot.before"));
  EXPECT_EQ(run.file("pid.previewed"), run.file("pid.before"));
  const Json preview = Json::parse(run.file("preview.json"), nullptr, false);
  ASSERT_FALSE(preview.is_discarded());
  std::set<std::string> previewedQueues;
  for (const Json& q : preview["queues"]) previewedQueues.insert(q["name"].get<std::string>());
  EXPECT_EQ(previewedQueues, (std::set<std::string>{"Q_PS", "Q_PCL"}));
  EXPECT_EQ(preview["commands"], (Json{"systemctl restart cups.service"}));
  EXPECT_EQ(preview["record"]["mode"], "rollback");
  EXPECT_THAT(run.file("preview.txt"), HasSubstr("Queues restored: "));

  // The rollback: each moved queue is as before the installation, in CUPS's
  // own view and byte for byte, the older copies CUPS keeps included.
  EXPECT_EQ(run.file("rollback.status"), "0\n") << run.file("rollback.err");
  EXPECT_EQ(run.file("rollback.err"), "");
  for (const char* q : {"Q_PS", "Q_PCL"}) EXPECT_EQ(run.file(std::string(q) + ".after"), run.file(std::string(q) + ".before")) << q;
  for (const char* f : {"Q_PS.ppd", "Q_PS.ppd.O", "Q_PCL.ppd", "Q_PCL.ppd.O"})
    EXPECT_EQ(run.file(std::string("ppd.after/") + f), run.file(std::string("ppd.before/") + f)) << f;
  // The queue changed since stays as the administrator left it.
  EXPECT_THAT(run.file("Q_KEEP.after"), HasSubstr("*Letter"));
  EXPECT_THAT(run.file("ppd.after/Q_KEEP.ppd"), HasSubstr("*% Plova version: 2"));
  EXPECT_EQ(ppdFilesOf(run, "after"), ppdFilesOf(run, "before"));
  EXPECT_EQ(run.file("rollback.restarts"), "systemctl restart cups.service\n");

  const Json record = Json::parse(run.file("rollback.json"), nullptr, false);
  EXPECT_EQ(record["program"], "rollback");
  EXPECT_EQ(record["mode"], "rollback");
  EXPECT_EQ(record["completed"], true);
  EXPECT_EQ(record["failures"], Json::array());
  std::set<std::string> outcomes;
  for (const Json& q : record["queues"])
    outcomes.insert(q["ppd"].get<std::string>() + " " + q["outcome"].get<std::string>());
  EXPECT_EQ(outcomes, (std::set<std::string>{
                          "/etc/cups/ppd/Q_PS.ppd restored", "/etc/cups/ppd/Q_PS.ppd.O restored",
                          "/etc/cups/ppd/Q_PCL.ppd restored", "/etc/cups/ppd/Q_PCL.ppd.O restored",
                          "/etc/cups/ppd/Q_KEEP.ppd changed since", "/etc/cups/ppd/Q_KEEP.ppd.O changed since"}));
  // The queues in the order of the CUPS PPD directory's listing.
  const std::string summary = run.file("rollback.out");
  EXPECT_THAT(summary, ::testing::AnyOf(HasSubstr("  Queues restored: Q_PS, Q_PCL\n"),
                                        HasSubstr("  Queues restored: Q_PCL, Q_PS\n")));
  EXPECT_EQ(lines(summary).size(), 5u) << summary;
  EXPECT_EQ(lines(summary).at(0), "Plova 4.0-0 rollback completed.");
  EXPECT_THAT(summary, HasSubstr("  Queues left alone: Q_KEEP (changed since)\n"
                                 "  Log: /var/log/Plova4.0_RollbackLog\n"
                                 "  Record: /var/log/Plova4.0_UpdateRecord.json\n"));
  EXPECT_THAT(run.file("rollback.log"), HasSubstr("Printer Q_PS: /etc/cups/ppd/Q_PS.ppd restored from /usr/share/Q_PS.ppd.rpmsave.\n"));
  EXPECT_THAT(run.file("rollback.log"), HasSubstr("CUPS reset returned with: 0\n"));

  // Only the queue left alone is still a move to undo.
  const Json left = Json::parse(run.file("moves.left"), nullptr, false);
  ASSERT_EQ(left["queues"].size(), 2u) << run.file("moves.left");
  EXPECT_EQ(left["queues"][0]["name"], "Q_KEEP");
  EXPECT_EQ(run.file("again.status"), "0\n");
  EXPECT_THAT(run.file("again.out"), HasSubstr("  Queues left alone: Q_KEEP (changed since)\n"));
  EXPECT_EQ(run.file("restarts"), "systemctl restart cups.service\n");
}
