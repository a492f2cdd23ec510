// bin/preview end to end, inside a throwaway root that plays the live
// machine: a real cupsd with queues on the maker's older PPD files. The
// preview must change nothing there (files, the running cupsd, its queues),
// and what it reports must be what a real setup run then does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/throwaway_root.h"

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::IsSubsetOf;

namespace {

// Shell helpers of these scenarios, put before each one (make_queue is
// e2e_lib.sh's).
//  snapshot                             one line per path of the trees setup works in:
//                                       type, mode, owner, size, time, path, link target
//                                       (the CUPS server's own state left out)
//  json FILTER                          jq -r FILTER on the preview's JSON report
constexpr const char* kHelpers = R"SH(
snapshot() {
  { find /etc /opt /usr/bin /usr/sbin /usr/share/ppd /var /var/log -xdev \
      \( -path /var/spool/cups -o -path /var/cache/cups -o -path /var/log/cups -o -path '/etc/cups/*.conf*' \) \
      -prune -o -printf '%y %m %u:%g %s %T@ %p -> %l\n'
    find /usr/share -maxdepth 1 -printf '%y %m %u:%g %s %T@ %p -> %l\n'
  } | sort -k6 -u
}
json() { jq -r "$1" "$OUT/preview.json"; }
# cupsd writes its configuration at once, not some seconds after a change.
echo "DirtyCleanInterval 0" >>/etc/cups/cupsd.conf
)SH";

RootRun runScenario(const std::string& script) { return runInRoot(std::string(kHelpers) + script); }

// One line of `snapshot`.
struct Entry {
  std::string type, mode, owner, sizeTimeLink;
};

std::map<std::string, Entry> parseSnapshot(const std::string& text) {
  std::map<std::string, Entry> entries;
  for (const std::string& line : lines(text)) {
    std::istringstream fields(line);
    Entry entry;
    std::string size, time, path;
    fields >> entry.type >> entry.mode >> entry.owner >> size >> time >> path;
    std::string link;
    std::getline(fields, link);
    entry.sizeTimeLink = size + " " + time + link;
    entries[path] = entry;
  }
  return entries;
}

// "<action> <path>" for what differs between two snapshots, by the rule the
// preview reports by: directories only by type, mode and owner.
std::set<std::string> differences(const std::string& before, const std::string& after) {
  const auto old = parseSnapshot(before), now = parseSnapshot(after);
  std::set<std::string> result;
  for (const auto& [path, entry] : now) {
    const auto was = old.find(path);
    if (was == old.end()) {
      result.insert("created " + path);
      continue;
    }
    const Entry& e = was->second;
    const bool same = e.type == entry.type && e.mode == entry.mode && e.owner == entry.owner &&
                      (entry.type == "d" || e.sizeTimeLink == entry.sizeTimeLink);
    if (!same) result.insert("changed " + path);
  }
  for (const auto& [path, entry] : old)
    if (!now.count(path)) result.insert("removed " + path);
  return result;
}

std::set<std::string> lineSet(const std::string& text) {
  const auto all = lines(text);
  return {all.begin(), all.end()};
}

// "Option=Choice" for each option `lpoptions -p Q -l` lists: CUPS's own view
// of a queue's defaults.
std::set<std::string> cupsDefaults(const std::string& listing) {
  std::set<std::string> defaults;
  for (const std::string& line : lines(listing)) {
    const std::string option = line.substr(0, line.find_first_of("/:"));
    const auto star = line.find(" *");
    if (star == std::string::npos) continue;
    const auto end = line.find(' ', star + 2);
    defaults.insert(option + "=" + line.substr(star + 2, end == std::string::npos ? end : end - star - 2));
  }
  return defaults;
}

}  // namespace

TEST(Preview, ChangesNothingAndForetellsWhatTheRealRunDoes) {
  auto run = runScenario(R"SH(
    # A systemctl that really restarts this root's cupsd, so that the real run
    # works as on a server; the preview must never reach it.
    restarting_systemctl
    start_cupsd || exit 1
    make_queue Q_PS $GEN1/Velor_Lumen_1580n-PS.ppd PageSize=A4 Duplex=DuplexNoTumble InputSlot=Tray2
    make_queue Q_PCL $GEN1/Velor_Lumen_6430-PCL.ppd PageSize=Legal InputSlot=Envelope
    sed 's/Velor/Norvik/g' $GEN1/Velor_Lumen_1580n-PS.ppd >/tmp/other.ppd
    make_queue Q_OTHER /tmp/other.ppd PageSize=A4
    lay_package
    state() {
      pidof cupsd >"$OUT/pid.$1"
      lpstat -v >"$OUT/queues.$1"
      for q in Q_PS Q_PCL Q_OTHER; do lpoptions -p $q -l >"$OUT/$q.options.$1"; done
    }

    snapshot >"$OUT/snapshot.before"; state before
    # No WOXLPMODE: the scheduler probes must find the running cupsd.
    (cd /opt/kwo/bin && ./preview --json "$OUT/preview.json") >"$OUT/preview.txt" 2>"$OUT/preview.err"
    echo $? >"$OUT/preview.status"
    snapshot >"$OUT/snapshot.previewed"; state previewed

    (cd /opt/kwo/bin && ./setup) >/dev/null 2>&1
    snapshot >"$OUT/snapshot.real"; state real
    for q in Q_PS Q_PCL Q_OTHER; do
      grep -h -e '^\*ModelName:' -e '^\*% Plova version:' /etc/cups/ppd/$q.ppd >"$OUT/$q.ppd.real"
    done
    grep -l '^\*% Plova version: 2' /etc/cups/ppd/*.ppd | sed 's|.*/||; s|\.ppd$||' >"$OUT/moved.real"

    json '.changes[] | "\(.action) \(.path)"' >"$OUT/changes"
    json '.queues[].name' >"$OUT/moved"
    json '.queues[] | "\(.name) \(.modelBefore) -> \(.modelAfter) \(.versionBefore) -> \(.versionAfter)"' >"$OUT/models"
    for side in Before After; do
      json ".queues[] | .name as \$q | .defaults$side | to_entries[] | \"\(\$q) \(.key)=\(.value)\"" >"$OUT/defaults$side"
    done
    json '.commands[]' >"$OUT/commands"
  )SH");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.file("preview.status"), "0\n") << run.file("preview.err");
  EXPECT_EQ(run.file("preview.err"), "");

  // Nothing on the "live" machine changed: its files, its cupsd, its queues.
  EXPECT_EQ(run.file("snapshot.previewed"), run.file("snapshot.before"));
  EXPECT_EQ(run.file("pid.previewed"), run.file("pid.before"));
  EXPECT_EQ(run.file("queues.previewed"), run.file("queues.before"));
  for (const char* q : {"Q_PS", "Q_PCL", "Q_OTHER"})
    EXPECT_EQ(run.file(std::string(q) + ".options.previewed"), run.file(std::string(q) + ".options.before")) << q;

  // The paths the preview reports are those the real run then changes.
  const auto real = differences(run.file("snapshot.before"), run.file("snapshot.real"));
  const auto previewed = lineSet(run.file("changes"));
  EXPECT_EQ(previewed, real);
  EXPECT_TRUE(previewed.count("changed /etc/cups/ppd/Q_PS.ppd"));
  EXPECT_TRUE(previewed.count("created /usr/share/Q_PS.ppd.rpmsave"));
  EXPECT_TRUE(previewed.count("created /var/log/Plova4.0_UpdateLog"));
  // Everything the whole scenario touched is its own doing or the real run's.
  std::vector<std::string> explained = {"/etc/cups", "/var/spool/cups", "/var/cache/cups", "/usr/bin/systemctl",
                                        "/opt/kwo"};
  for (const std::string& change : previewed) explained.push_back(change.substr(change.find(' ') + 1));
  EXPECT_THAT(run.touchedOutside(explained), IsEmpty());

  // The queues it would move are those the real run moves, to the same
  // model and version, with the defaults CUPS then reports.
  EXPECT_EQ(lineSet(run.file("moved")), lineSet(run.file("moved.real")));
  EXPECT_EQ(lineSet(run.file("moved")), (std::set<std::string>{"Q_PS", "Q_PCL"}));
  EXPECT_EQ(lineSet(run.file("models")),
            (std::set<std::string>{"Q_PS Velor Lumen 1580n PS -> Velor Lumen 1580n PS 1 -> 2",
                                   "Q_PCL Velor Lumen 6430 PCL -> Velor Lumen 6430 PCL 1 -> 2"}));
  EXPECT_EQ(run.file("Q_PS.ppd.real"), "*% Plova version: 2\n*ModelName: \"Velor Lumen 1580n PS\"\n");
  const auto before = lineSet(run.file("defaultsBefore")), after = lineSet(run.file("defaultsAfter"));
  for (const std::string q : {"Q_PS", "Q_PCL"}) {
    std::set<std::string> cupsBefore, cupsAfter;
    for (const auto& d : cupsDefaults(run.file(q + ".options.before"))) cupsBefore.insert(q + " " + d);
    for (const auto& d : cupsDefaults(run.file(q + ".options.real"))) cupsAfter.insert(q + " " + d);
    EXPECT_THAT(cupsBefore, IsSubsetOf(before)) << q;
    EXPECT_THAT(cupsAfter, IsSubsetOf(after)) << q;
  }
  // The slot the new PPD does not offer shows as the new default.
  EXPECT_TRUE(before.count("Q_PCL InputSlot=Envelope"));
  EXPECT_TRUE(after.count("Q_PCL InputSlot=Auto"));

  // The commands it recorded are those the real run ran.
  EXPECT_EQ(run.file("commands"), "systemctl restart cups.service\nsystemctl restart cups.service\n");
  EXPECT_EQ(run.file("commands"), run.file("restarts"));

  // The text report says the same, and why a real run may differ.
  const std::string text = run.file("preview.txt");
  EXPECT_THAT(text, HasSubstr("    changed  /etc/cups/ppd/Q_PS.ppd\n"));
  EXPECT_THAT(text, HasSubstr("    created  /usr/share/ppd/kwo  (and the "));
  EXPECT_THAT(text, HasSubstr("      InputSlot      Envelope                   Auto   (changed)\n"));
  EXPECT_THAT(text, HasSubstr("    systemctl restart cups.service\n"));
  EXPECT_THAT(text, HasSubstr("The CUPS server's version was not asked"));
  EXPECT_THAT(text, HasSubstr("The live cupsd (process " + lines(run.file("pid.before")).at(0) + ")"));
  EXPECT_THAT(text, HasSubstr("    Finishing Plova 4.0-0 installation : "));
}

TEST(Preview, NoCommandInsideReachesTheLiveSystem) {
  auto run = runScenario(R"SH(
    start_cupsd || exit 1
    make_queue Q_PS $GEN1/Velor_Lumen_1580n-PS.ppd
    lay_package
    # Each command that must never reach the live system stops the scheduler
    # here when it runs: the running cupsd shows whether one got through.
    for cmd in /usr/bin/systemctl /usr/sbin/service /etc/init.d/cups /etc/init.d/cupsys \
               /usr/sbin/lpadmin /usr/sbin/semodule; do
      printf '#!/bin/sh\nkill $(pidof cupsd)\n# the end of %s\n' "$cmd" >"$cmd"
      chmod 755 "$cmd"
    done
    cat >/opt/kwo/bin/other <<'SH'
#!/bin/sh
echo "arguments: $*"
read answer; echo "answer: $answer"
systemctl restart cups.service; service cups restart
/etc/init.d/cups restart; /etc/init.d/cupsys restart
lpadmin -x Q_PS; semodule -i /opt/kwo/etc/plova.pp
tail -n 1 /etc/init.d/cups
lpstat -r
kill -0 $(pidof cupsd) && echo "sees cupsd"
(echo "written through a descriptor of preview" >&3) 2>/dev/null
rm -r /opt/kwo/ppd
chmod 600 /opt/kwo/etc/PLOVAINST.CONF
echo new >'/opt/kwo/a "new"	file'
printf '{"program": "rollback", "completed": true}\n' >/var/log/Plova4.0_UpdateRecord.json
exit 3
SH
    chmod 755 /opt/kwo/bin/other
    ls /opt/kwo/ppd | wc -l >"$OUT/ppds"
    pidof cupsd >"$OUT/pid.before"
    snapshot >"$OUT/snapshot.before"

    echo yes | /opt/kwo/bin/preview --json "$OUT/preview.json" /opt/kwo/bin/other -x "a b" \
      >"$OUT/preview.txt" 2>"$OUT/preview.err"
    echo $? >"$OUT/preview.status"

    pidof cupsd >"$OUT/pid.after"
    lpstat -v >"$OUT/queues"
    snapshot >"$OUT/snapshot.after"
    json . >/dev/null && echo valid >"$OUT/json"
    json '.program | join("|")' >"$OUT/program"
    json '.status, .log' >"$OUT/program.status"
    json '.commands[]' >"$OUT/commands"
    json '.record | tojson' >"$OUT/record"
    json '.changes[] | "\(.action) \(.path)"' >"$OUT/changes"
    # A preview that cannot run says so by its status.
    setpriv --reuid=65534 --regid=65534 --clear-groups /opt/kwo/bin/preview 2>"$OUT/nonroot.err" </dev/null
    echo $? >"$OUT/nonroot.status"
    /opt/kwo/bin/preview /opt/kwo/bin/missing 2>"$OUT/missing.err" </dev/null
    echo $? >"$OUT/missing.status"
  )SH");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.file("preview.status"), "0\n") << run.file("preview.err");

  // Every guarded command was recorded, in order, and none ran here.
  EXPECT_EQ(run.file("commands"),
            "systemctl restart cups.service\nservice cups restart\n/etc/init.d/cups restart\n"
            "/etc/init.d/cupsys restart\nlpadmin -x Q_PS\nsemodule -i /opt/kwo/etc/plova.pp\n");
  EXPECT_EQ(run.file("pid.after"), run.file("pid.before"));
  EXPECT_THAT(run.file("queues"), HasSubstr("device for Q_PS: "));
  EXPECT_EQ(run.file("snapshot.after"), run.file("snapshot.before"));
  EXPECT_THAT(run.touchedOutside({"/etc/cups", "/var/spool/cups", "/var/cache/cups", "/opt/kwo", "/usr/bin/systemctl",
                                  "/usr/sbin/service", "/etc/init.d/cups", "/etc/init.d/cupsys", "/usr/sbin/lpadmin",
                                  "/usr/sbin/semodule"}),
              IsEmpty());

  // Inside: the program with its arguments and the piped answer; the
  // start-up script reads as it is; no scheduler is reachable, though the
  // live one is seen.
  const std::string text = run.file("preview.txt");
  EXPECT_THAT(text, HasSubstr("Preview of: /opt/kwo/bin/other -x a b\n"));
  EXPECT_THAT(text, HasSubstr("The program ended with status 3.\n"));
  EXPECT_THAT(text, HasSubstr("    arguments: -x a b\n    answer: yes\n    # the end of /etc/init.d/cups\n"
                              "    scheduler is not running\n    sees cupsd\n"));
  EXPECT_THAT(text, HasSubstr("    removed  /opt/kwo/ppd  (and the " + lines(run.file("ppds")).at(0) +
                              " paths inside it)\n"));

  // The JSON report (which the program could not write into): removals
  // inside a removed tree, a mode change, a name that needs escaping, the run
  // record as the program wrote it.
  EXPECT_EQ(run.file("json"), "valid\n");
  EXPECT_EQ(run.file("program"), "/opt/kwo/bin/other|-x|a b\n");
  EXPECT_EQ(run.file("program.status"), "3\nnull\n");
  EXPECT_EQ(run.file("record"), "{\"program\":\"rollback\",\"completed\":true}\n");
  const auto changes = lines(run.file("changes"));
  const std::size_t removed = std::stoul(lines(run.file("ppds")).at(0)) + 1;
  EXPECT_EQ(changes.size(), removed + 3) << run.file("changes");
  EXPECT_THAT(changes, ::testing::Contains("changed /opt/kwo/etc/PLOVAINST.CONF"));
  EXPECT_THAT(changes, ::testing::Contains("created /opt/kwo/a \"new\"\tfile"));
  EXPECT_THAT(changes, ::testing::Contains("created /var/log/Plova4.0_UpdateRecord.json"));
  EXPECT_THAT(changes, ::testing::Contains("removed /opt/kwo/ppd"));
  EXPECT_THAT(changes, ::testing::Contains("removed /opt/kwo/ppd/Velor_Lumen_1580n-PS.ppd.gz"));

  EXPECT_EQ(run.file("nonroot.status"), "2\n");
  EXPECT_THAT(run.file("nonroot.err"), HasSubstr("run it as root"));
  EXPECT_EQ(run.file("missing.status"), "2\n");
  EXPECT_THAT(run.file("missing.err"), HasSubstr("no program /opt/kwo/bin/missing"));
}
