// A queue keeps printing whatever happens to setup halfway: killed at any
// point, out of disk space, started twice at once, or handed a PPD file the
// CUPS library cannot read. Real cupsd, queues made by the real lpadmin.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "tests/throwaway_root.h"

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

namespace {

// Shell helpers of these scenarios, put before each one.
//  lay_queues              cupsd with Q_PS (its new PPD compressed, with the
//                          .O copy CUPS keeps) and Q_PCL (its new PPD plain,
//                          several megabytes; its PPD file its only one),
//                          each with a configuration file; the package laid
//                          out; CUPS restarts succeed without restarting.
//                          The state is kept in /root/start.
//  reset_root              everything setup changes back as lay_queues left it
//  clean_reference         a clean run from the reset root; what it leaves in
//                          /etc/cups/ppd is kept in /root/clean
//  check_whole LABEL       every queue PPD is the old one or the clean run's
//                          and opens with the CUPS library; every backup is the
//                          old PPD. Prints what does not hold.
//  check_complete LABEL    the update is complete, as a clean run leaves it
//                          (each queue PPD with its old owner and mode), and
//                          no fresh file is left. Prints what does not hold.
//  kill_standins           cp and gzip where setup's command lookup finds them:
//                          while KILL_AT is set they number their calls in
//                          /run/calls and kill setup and themselves on call
//                          number KILL_AT (N: before the command runs, N+:
//                          once it has run); with KILL_IN_COPY they kill both
//                          in the copy of the big new PPD (cut: the copy cut
//                          off at 3 MB; timed: the real copy, 5 ms into it),
//                          or (renamed) right after Q_PCL's new PPD is
//                          renamed over its PPD, the stand-in doing that
//                          rename as setup would.
constexpr const char* kHelpers = R"SH(
lay_queues() {
  printf '#!/bin/sh\n[ -e /run/slow-restart ] && sleep 1\nexit 0\n' >/usr/bin/systemctl
  chmod 755 /usr/bin/systemctl
  start_cupsd || exit 1
  make_queue Q_PS Velor_Lumen_1580n-PS.ppd PageSize=A4 Duplex=DuplexNoTumble
  make_queue Q_PCL Velor_Lumen_6430-PCL.ppd PageSize=Legal Resolution=300dpi
  rm /etc/cups/ppd/Q_PCL.ppd.O
  lay_package
  # Q_PCL's new PPD: a plain file of several megabytes, found in /opt/kwo/ppd.
  gzip -d /opt/kwo/ppd/Velor_Lumen_6430-PCL.ppd.gz
  yes '*% Padding that makes this PPD file several megabytes long, as PPD files of big models are.' |
    head -n 80000 >>/opt/kwo/ppd/Velor_Lumen_6430-PCL.ppd
  for q in Q_PS Q_PCL; do
    mkdir -p /opt/kwo/$q/root
    printf '%%%%PLOVA_CONFIGURATION_FILE\n%%%%PLOVA_VERSION_1.0\nPRINTERNAME %s\n' $q >/opt/kwo/$q/root/plovaConfig
  done
  mkdir -p /root/start /root/clean
  cp -a /opt/kwo /root/start/kwo && cp -a /etc/cups/ppd /root/start/ppd
}
reset_root() {
  rm -rf /opt/kwo /usr/share/ppd/kwo /usr/bin/woxgsfilter /usr/share/*.rpmsave /usr/share/.*.rpmsave.*
  rm -rf /etc/cups/ppd/* /etc/cups/ppd/.[!.]*
  cp -a /root/start/kwo /opt/kwo && cp -a /root/start/ppd/. /etc/cups/ppd/
  rm -f /var/log/Plova4.0_UpdateLog
}
clean_reference() {
  reset_root
  WOXLPMODE=CUPS run_setup >/dev/null 2>&1
  cp -a /etc/cups/ppd /root/clean/ppd
}
check_whole() {
  for old in /root/start/ppd/*; do
    f=${old##*/}
    cmp -s "/etc/cups/ppd/$f" "$old" || cmp -s "/etc/cups/ppd/$f" "/root/clean/ppd/$f" ||
      echo "$1: $f is neither the old PPD nor the new one ($(wc -c <"/etc/cups/ppd/$f") bytes)"
    cupstestppd -q "/etc/cups/ppd/$f" >/dev/null 2>&1 || echo "$1: $f does not open"
  done
  for b in /usr/share/*.rpmsave; do
    [ -e "$b" ] || continue
    f=${b##*/}
    cmp -s "$b" "/root/start/ppd/${f%.rpmsave}" || echo "$1: backup $f is not the old PPD"
  done
}
check_complete() {
  for old in /root/start/ppd/*; do
    f=${old##*/}
    cmp -s "/etc/cups/ppd/$f" "/root/clean/ppd/$f" || echo "$1: $f is not the new PPD"
    [ "$(stat -c '%U:%G %a' "/etc/cups/ppd/$f")" = "$(stat -c '%U:%G %a' "$old")" ] ||
      echo "$1: $f lost its owner or mode"
    cmp -s "/usr/share/$f.rpmsave" "$old" || echo "$1: backup $f.rpmsave is not the old PPD"
  done
  for q in Q_PS Q_PCL; do
    grep -q '^%%PLOVA_VERSION_3.0$' /opt/kwo/$q/root/plovaConfig || echo "$1: configuration file of $q not raised"
  done
  ls -A /etc/cups/ppd /usr/share | grep -E '^\..+\.[A-Za-z0-9]{6}$' | sed "s/^/$1: fresh file left: /"
  grep -q '^Finishing' /var/log/Plova4.0_UpdateLog || echo "$1: the rerun did not finish"
}
kill_standins() {
  mkdir -p /usr/local/lib/real
  for c in cp gzip; do /usr/bin/cp "/usr/bin/$c" "/usr/local/lib/real/$c"; done
  cat >/usr/local/lib/real/standin <<'SH'
#!/bin/sh
real=/usr/local/lib/real/${0##*/}
end_run() { kill -KILL $(pidof setup) "$@"; kill -KILL $$; }
if [ -n "${KILL_AT:-}" ]; then
  n=$(($(cat /run/calls.count 2>/dev/null || echo 0) + 1))
  echo $n >/run/calls.count
  echo "$n ${0##*/} $*" >>/run/calls
  [ "$n" = "$KILL_AT" ] && end_run
  [ "$n+" = "$KILL_AT" ] && { "$real" "$@"; end_run; }
  case ${KILL_IN_COPY:-}:${0##*/}:$2 in
    cut:cp:*/woxot.ppd)
      if [ "$(wc -c <"$2")" -gt 3000000 ]; then head -c 3000000 "$2" >"$3"; end_run; fi ;;
    timed:cp:*/woxot.ppd)
      if [ "$(wc -c <"$2")" -gt 3000000 ]; then "$real" "$@" & sleep 0.005; end_run $!; fi ;;
    renamed:cp:*/woxot.ppd)
      case $3 in /etc/cups/ppd/.Q_PCL.ppd.??????) ;; *) exec "$real" "$@" ;; esac
      "$real" "$@"
      fresh=${3%.*} && target=${fresh%/*}/${fresh##*/.}
      chown --reference="$target" "$3" && chmod --reference="$target" "$3" && mv -f "$3" "$target"
      end_run ;;
  esac
fi
exec "$real" "$@"
SH
  chmod 755 /usr/local/lib/real/standin
  for c in cp gzip; do /usr/local/lib/real/cp /usr/local/lib/real/standin "/usr/bin/$c"; done
}
)SH";

RootRun runScenario(const std::string& script) { return runInRoot(std::string(kHelpers) + script); }

}  // namespace

// setup is killed at every call of cp and gzip that a clean run makes (the
// copy loop's, and each queue's backup, decompression and copy), once before
// the command runs and once after it, twice in the copy of the big new PPD,
// and right after a queue's PPD is replaced (the last change to a queue: a
// rerun no longer takes it, so its configuration file must be done by then).
// After each kill every queue PPD is whole and every backup the old PPD; a
// rerun then completes the update.
TEST(Interruptions, AKillAtAnyPointLeavesEveryQueueWholeAndARerunCompletes) {
  auto run = runScenario(R"SH(
    lay_queues
    kill_standins
    clean_reference
    check_complete clean >>"$OUT/problems"
    reset_root
    KILL_AT=0 WOXLPMODE=CUPS run_setup >/dev/null 2>&1
    cp /run/calls "$OUT/calls"
    for n in $(seq 1 "$(cat /run/calls.count)" | sed 'p; s/$/+/') cut timed renamed; do
      reset_root
      rm -f /run/calls /run/calls.count
      case $n in
        cut|timed|renamed) KILL_IN_COPY=$n KILL_AT=0 WOXLPMODE=CUPS run_setup ;;
        *) KILL_AT=$n WOXLPMODE=CUPS run_setup ;;
      esac >/dev/null 2>&1
      problems=$(
        grep -q '^Finishing' /var/log/Plova4.0_UpdateLog && echo "$n: setup was not killed"
        check_whole "$n"
        WOXLPMODE=CUPS run_setup >/dev/null 2>&1
        check_complete "$n"
      )
      if [ -z "$problems" ]; then echo "$n held"; else echo "$n failed"; echo "$problems" >>"$OUT/problems"; fi >>"$OUT/points"
    done
  )SH");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.file("problems"), "");

  // The kill points: before and after every call a clean run makes, and the
  // three in and after the copies.
  const auto calls = lines(run.file("calls"));
  EXPECT_THAT(run.file("calls"), HasSubstr(" cp -f /etc/cups/ppd/Q_PS.ppd /usr/share/.Q_PS.ppd.rpmsave."));
  EXPECT_THAT(run.file("calls"), HasSubstr(" gzip -d /tmp/woxin"));
  EXPECT_THAT(run.file("calls"), HasSubstr("/woxot.ppd /etc/cups/ppd/.Q_PCL.ppd."));
  const auto points = lines(run.file("points"));
  ASSERT_EQ(points.size(), 2 * calls.size() + 3);
  int held = 0;
  for (const std::string& point : points) {
    EXPECT_THAT(point, EndsWith(" held"));
    held += point.ends_with(" held") ? 1 : 0;
  }
  std::cout << "Kill points tried: " << points.size() << ", held: " << held << "\n";
}

// /etc/cups/ppd on a small file system: room for the old PPD files and the
// small new ones, not for the big one.
TEST(Interruptions, AFullDiskLeavesEveryQueueWholeAndARerunWithRoomCompletes) {
  auto run = runScenario(R"SH(
    lay_queues
    clean_reference
    reset_root
    mount -t tmpfs -o size=1m tmpfs /etc/cups/ppd
    chown --reference=/root/start/ppd /etc/cups/ppd && chmod --reference=/root/start/ppd /etc/cups/ppd
    cp -a /root/start/ppd/. /etc/cups/ppd/
    WOXLPMODE=CUPS run_setup >/dev/null 2>"$OUT/full.err"
    cp /var/log/Plova4.0_UpdateLog "$OUT/full.log"
    check_whole full >>"$OUT/problems"
    grep -l '^\*% Plova version: 2' /etc/cups/ppd/* >"$OUT/moved"
    # The same PPD files on a file system with room.
    mkdir /root/full && cp -a /etc/cups/ppd/. /root/full/ && umount /etc/cups/ppd
    rm -rf /etc/cups/ppd/* && cp -a /root/full/. /etc/cups/ppd/
    WOXLPMODE=CUPS run_setup >/dev/null 2>&1
    check_complete rerun >>"$OUT/problems"
  )SH");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.file("problems"), "");
  const std::string log = run.file("full.log");
  // The small new PPD files fit, the big one does not: its failure is logged
  // as one, and the queue keeps its old PPD.
  EXPECT_EQ(run.file("moved"), "/etc/cups/ppd/Q_PS.ppd\n/etc/cups/ppd/Q_PS.ppd.O\n");
  EXPECT_THAT(log, HasSubstr("/woxot.ppd to /etc/cups/ppd/Q_PCL.ppd: result=256\n"
                             "/etc/cups/ppd/Q_PCL.ppd is left as it was: the copy command failed.\n"));
  EXPECT_THAT(log, HasSubstr("/woxot.ppd to /etc/cups/ppd/Q_PS.ppd: result=0\n"));
  EXPECT_THAT(run.file("full.err"), HasSubstr("No space left on device"));
}

// Two runs started together: one is refused before it writes anything, the
// other completes. A run killed while it held the lock (the test above) does
// not keep the next one from running.
TEST(Interruptions, TwoRunsStartedTogetherOneRefusedTheOtherCompletes) {
  auto run = runScenario(R"SH(
    lay_queues
    clean_reference
    reset_root
    # The restarts take a second each, so the runs surely overlap.
    touch /run/slow-restart
    for r in a b; do
      (WOXLPMODE=CUPS run_setup >"$OUT/$r.out" 2>"$OUT/$r.err"; echo $? >"$OUT/$r.status") &
    done
    wait
    check_complete together >>"$OUT/problems"
    grep -c '^Starting' /var/log/Plova4.0_UpdateLog >"$OUT/starts"
    grep -c '^Finishing' /var/log/Plova4.0_UpdateLog >"$OUT/finishes"
  )SH");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.file("problems"), "");
  const std::string refusal =
      "setup: another run of setup holds the lock /run/lock/Plova4.0_setup.lock; this run ends without "
      "changing anything.\n";
  EXPECT_THAT((std::vector<std::string>{run.file("a.err"), run.file("b.err")}),
              UnorderedElementsAre(refusal, ""));
  EXPECT_EQ(run.file("a.out") + run.file("b.out"), "");
  EXPECT_EQ(run.file("a.status") + run.file("b.status"), "0\n0\n");
  // One run's log, whole.
  EXPECT_EQ(run.file("starts"), "1\n");
  EXPECT_EQ(run.file("finishes"), "1\n");
}

// A queue PPD whose first line is 300 characters long: the CUPS library
// cannot open it, so its defaults cannot be carried over.
TEST(Interruptions, AQueuePpdTheLibraryCannotOpenIsLeftAsItWas) {
  auto run = runScenario(R"SH(
    printf '#!/bin/sh\nexit 0\n' >/usr/bin/systemctl
    start_cupsd || exit 1
    make_queue Q_BAD Velor_Lumen_1580n-PS.ppd PageSize=A4
    make_queue Q_GOOD Velor_Lumen_6430-PXL.ppd
    rm -f /etc/cups/ppd/*.O
    { printf '*PPD-Adobe: "4.3"%0283d\n' 0; tail -n +2 /etc/cups/ppd/Q_BAD.ppd; } >/tmp/bad.ppd
    cat /tmp/bad.ppd >/etc/cups/ppd/Q_BAD.ppd
    lay_package
    mkdir -p /opt/kwo/Q_BAD/root
    printf '%%%%PLOVA_VERSION_1.0\n' >/opt/kwo/Q_BAD/root/plovaConfig
    WOXLPMODE=CUPS run_setup >/dev/null 2>"$OUT/setup.err"
    cmp /etc/cups/ppd/Q_BAD.ppd /tmp/bad.ppd && echo unchanged >"$OUT/Q_BAD"
    head -n 1 /etc/cups/ppd/Q_BAD.ppd | wc -c >"$OUT/first-line"
    grep -h '^\*% Plova version' /etc/cups/ppd/Q_GOOD.ppd >"$OUT/Q_GOOD"
    cp /opt/kwo/Q_BAD/root/plovaConfig "$OUT/plovaConfig"
  )SH");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.file("first-line"), "301\n");
  const std::string log = run.log();
  EXPECT_EQ(run.file("Q_BAD"), "unchanged\n");
  EXPECT_FALSE(run.touched("/usr/share/Q_BAD.ppd.rpmsave"));
  EXPECT_EQ(run.file("plovaConfig"), "%%PLOVA_VERSION_1.0\n");
  EXPECT_THAT(log, HasSubstr("Printer = Q_BAD with PPD=/etc/cups/ppd/Q_BAD.ppd\n"
                             "Unable to open '/etc/cups/ppd/Q_BAD.ppd' as a PPD file!\n"
                             "Printer Q_BAD is left as it is: the CUPS library cannot open its PPD file, so its "
                             "defaults cannot be carried over.\n"));
  EXPECT_THAT(run.file("setup.err"), HasSubstr("Unable to open '/etc/cups/ppd/Q_BAD.ppd' as a PPD file!\n"));
  EXPECT_THAT(log, Not(HasSubstr("Processing Velor PPD files for printer: Q_BAD.")));
  // The other queue moves as ever.
  EXPECT_EQ(run.file("Q_GOOD"), "*% Plova version: 2\n");
}
