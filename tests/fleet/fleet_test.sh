#!/bin/bash
# The fleet test: the example playbook (deploy/ansible/site.yml) rolls the
# package tarball out to three print servers, each a throwaway root of its
# own (host.sh) with its own queues and cupsd, reached through
# community.general.chroot. print3 has no foomatic-rip, so setup refuses to
# install there.
#
#   fleet_test.sh SOURCE_ROOT BUILD_ROOT
#
# The playbook runs, in order, and what each must show:
#   check        (--check --diff) nothing changes on any host; the healthy
#                hosts report changed with the queues that would move; print3
#                would fail
#   install      the healthy hosts' queues move, print3 fails, the others
#                finish
#   second-run   no change on the healthy hosts
#   undo-check   (--check; print1 rolled_back, print2 absent, print3
#                rolled_back) nothing changes on any host; print3, with
#                nothing to roll back, reports no change
#   undo         (print1 rolled_back, print2 absent, print3 rolled_back)
#                print1's queues are as before the installation, PPD files
#                byte for byte and CUPS's options; print2's package is gone;
#                print3's rollback refuses a file of queue moves that others
#                may write, and the role fails it from its run record
#   absent       print1's package is gone; print2 has nothing left to remove
# Hosts take different states in one run to keep the runs few. Prints the
# time of each playbook run.
set -euo pipefail
src=$(readlink -f "$1") build=$(readlink -f "$2")
here=$src/tests/fleet
work=$build/fleet
rm -rf "$work" && mkdir -p "$work/fixtures"
# What the hosts see at /run/fixtures: the old PPD files and another maker's.
export FLEET_FIXTURES=$work/fixtures
cp -a "$build/fixtures/ppd-gen1" "$FLEET_FIXTURES/"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
expect() { # expect DESCRIPTION ACTUAL WANTED
  if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: got '$2', wanted '$3'"; fi
}

# The package tarball as it ships (scripts/package; scripts/test builds it).
tarball=$build/Plova-4.0-0.tar.gz
[ -f "$tarball" ] || { echo "FAIL: no $tarball: run scripts/package first"; exit 1; }

# Another maker's PPD: its queue is never the package's business.
cat >"$FLEET_FIXTURES/halden.ppd" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "HALDEN.PPD"
*Manufacturer: "Halden"
*Product: "(Halden Pica 20)"
*ModelName: "Halden Pica 20 PS"
*ShortNickName: "Halden Pica 20 PS"
*NickName: "Halden Pica 20 PS"
*PSVersion: "(3010.000) 0"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: Letter
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
PPD

# The hosts, brought up side by side.
gen1=fixtures/ppd-gen1
hosts=(print1 print2 print3)
healthy=(print1 print2)
declare -A pid
cleanup() { for h in "${hosts[@]}"; do "$here/host.sh" down "$work/$h" >/dev/null 2>&1 || true; done; }
trap cleanup EXIT
"$here/host.sh" up "$work/print1" P1_OFFICE=$gen1/Velor_Arden_1510dn-PS.ppd \
  P1_DRAFT=$gen1/Velor_Arden_2220dw-PCL.ppd P1_OTHER=fixtures/halden.ppd >"$work/print1.pid" &
"$here/host.sh" up "$work/print2" P2_HALL=$gen1/Velor_Arden_1860n-PS.ppd >"$work/print2.pid" &
"$here/host.sh" up "$work/print3" P3_LAB=$gen1/Velor_Arden_2360n-PS.ppd --no-foomatic >"$work/print3.pid" &
wait
for h in "${hosts[@]}"; do
  pid[$h]=$(cat "$work/$h.pid")
  [ -n "${pid[$h]}" ] || { echo "FAIL: host $h did not come up"; exit 1; }
done

on() { local h=$1; shift; "$here/enter_host" "/proc/${pid[$h]}/root" /bin/sh -c "$*"; }
# What a host's queues are, each line led by the queue's name: the checksum of
# each of its PPD files (the older copy CUPS keeps included), and its options
# and defaults as CUPS reports them.
queue_state() {
  on "$1" 'for q in $(lpstat -e | sort); do
    (cd /etc/cups/ppd && sha256sum $q.ppd*); lpoptions -p $q -l | sort | sed "s/^/$q /"; done'
}
# What a host's file system holds that differs from this machine's, and the
# files of the package in its /var/log (a tmpfs of its own).
host_files() {
  "$here/host.sh" upper "$work/$1"
  on "$1" "find /var/log -maxdepth 1 -name 'Plova*' -printf '%y %m %u:%g %s %T@ %p\\n' | sort -k6"
}
note_hosts() { for h in "${hosts[@]}"; do host_files $h >"$work/$h.files.before-$1"; done; }
# check_unchanged RUN: nothing on any host differs from before RUN.
check_unchanged() {
  for h in "${hosts[@]}"; do
    host_files $h >"$work/$h.files.after-$1"
    if cmp -s "$work/$h.files.before-$1" "$work/$h.files.after-$1"; then pass "$1: nothing changed on $h"
    else fail "$1 changed $h:"; diff "$work/$h.files.before-$1" "$work/$h.files.after-$1" | head -20 || true; fi
  done
}
# What is left of the package on a host: below /opt/kwo, and the filter link.
package_left() { on "$1" 'find /opt/kwo -mindepth 1; ls /usr/bin/woxgsfilter 2>/dev/null' || true; }

cd "$work"   # no ansible.cfg of the checkout or the caller's directory
# playbook NAME [HOST=STATE...] [ANSIBLE-PLAYBOOK OPTIONS...]: runs the
# example playbook with each HOST in plova_state STATE (present when not
# given); its JSON account goes to $work/NAME.json.
playbook() {
  local name=$1 started h
  local -A state=()
  shift
  while [ $# -gt 0 ] && [ "${1#print}" != "$1" ]; do state[${1%%=*}]=${1#*=}; shift; done
  {
    echo "[print_servers]"
    for h in "${hosts[@]}"; do
      echo "$h ansible_host=/proc/${pid[$h]}/root plova_state=${state[$h]:-present}"
    done
    echo "[print_servers:vars]"
    echo "ansible_connection=community.general.chroot"
    echo "ansible_chroot_exe=$here/enter_host"
    echo "ansible_python_interpreter=/usr/bin/python3"
    echo "ansible_remote_tmp=/tmp/.ansible-tmp"
  } >"$work/$name.ini"
  started=$(date +%s.%N)
  ANSIBLE_STDOUT_CALLBACK=ansible.posix.json ANSIBLE_LOCAL_TEMP=$work/ansible-local ANSIBLE_PIPELINING=1 \
  ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0 \
    ansible-playbook -i "$work/$name.ini" "$src/deploy/ansible/site.yml" \
    -e plova_tarball="$tarball" "$@" >"$work/$name.json" 2>"$work/$name.err" || true
  if ! jq -e .stats "$work/$name.json" >/dev/null 2>&1; then
    echo "FAIL: playbook run $name gave no account:"; cat "$work/$name.err" "$work/$name.json"; exit 1
  fi
  printf 'playbook run %-12s %5.1f s\n' "$name:" "$(awk "BEGIN { print $(date +%s.%N) - $started }")"
}
# stats RUN HOST FIELD: a host's count of changed, failures, ... in a run.
stats() { jq -r --arg h "$2" --arg f "$3" '.stats[$h][$f] // 0' "$work/$1.json"; }
# changed RUN HOST: yes when the run reported HOST changed.
changed() { [ "$(stats "$1" "$2" changed)" -gt 0 ] && echo yes || echo no; }
# report RUN HOST FIELD: a field of the role's report of the run record on
# HOST ("Show the run record"); the queues as "FILE: outcome" words.
report() {
  jq -r --arg h "$2" --arg f "$3" '.plays[].tasks[] | select(.task.name | endswith("Show the run record"))
    | .hosts[$h].msg[$f] // empty
    | if type == "object" and all(.[]; type == "string") then to_entries | map((.key | sub(".*/"; "")) + ": " + .value) | join(" ")
      elif type == "array" then join(" ") else tostring end' "$work/$1.json"
}

for h in "${hosts[@]}"; do queue_state $h >"$work/$h.queues.before"; done
echo "hosts up: ${SECONDS} s"

# 1. The preview.
note_hosts check
playbook check --check --diff
check_unchanged check
expect "check: print1's queues that would move" "$(report check print1 queues_moving)" "P1_DRAFT P1_OFFICE"
expect "check: print2's queue that would move" "$(report check print2 queues_moving)" "P2_HALL"
expect "check: print1's existing files that would change" "$(report check print1 paths | jq -r '.changed | join(" ")')" \
  "/etc/cups/ppd/P1_DRAFT.ppd /etc/cups/ppd/P1_DRAFT.ppd.O /etc/cups/ppd/P1_OFFICE.ppd /etc/cups/ppd/P1_OFFICE.ppd.O"
expect "check: --diff shows the version marker of print1's queues going from 1 to 2" \
  "$(jq -r '.plays[].tasks[] | select(.task.name | endswith("Show how each queue would change"))
    | .hosts.print1.results[] | select(.diff_text | contains("-    \"version\": \"1\"\n+    \"version\": \"2\""))
    | .item.name' "$work/check.json" | paste -sd' ')" "P1_DRAFT P1_OFFICE"
for h in "${healthy[@]}"; do
  expect "check: $h reported changed" "$(changed check $h)" yes
  expect "check: $h not failed" "$(stats check $h failures)" 0
done
expect "check: print3 would fail" "$(stats check print3 failures)" 1
expect "check: print3's stop" "$(report check print3 run)" "install, stopped: no foomatic-rip program found"

# 2. The roll-out.
playbook install
for h in "${healthy[@]}"; do
  expect "install: $h not failed" "$(stats install $h failures)" 0
  on $h 'test -x /opt/kwo/bin/setup && test -e /opt/kwo/plovaInfo4.0' && pass "install: package on $h" ||
    fail "install: no package on $h"
  expect "install: no directory below /opt/kwo writable by others on $h" \
    "$(on $h 'find /opt/kwo -type d -perm -o+w; stat -c %U:%a /opt/kwo')" "root:755"
done
expect "install: print1's queues moved" "$(report install print1 queues)" \
  "P1_DRAFT.ppd: moved P1_DRAFT.ppd.O: moved P1_OFFICE.ppd: moved P1_OFFICE.ppd.O: moved"
expect "install: print2's queue moved" "$(report install print2 queues)" "P2_HALL.ppd: moved P2_HALL.ppd.O: moved"
expect "install: print3 failed" "$(stats install print3 failures)" 1
expect "install: print3's stop" "$(report install print3 run)" "install, stopped: no foomatic-rip program found"
for h in "${hosts[@]}"; do queue_state $h >"$work/$h.queues.installed"; done
for q in P1_OFFICE P1_DRAFT; do
  [ "$(grep "$q.ppd\$" "$work/print1.queues.before")" != "$(grep "$q.ppd\$" "$work/print1.queues.installed")" ] &&
    pass "install: $q has a new PPD" || fail "install: $q's PPD unchanged"
  expect "install: $q keeps its A4" "$(grep "^$q PageSize" "$work/print1.queues.installed" | grep -c '\*A4')" 1
done
expect "install: another maker's queue left alone" "$(grep P1_OTHER "$work/print1.queues.installed")" \
  "$(grep P1_OTHER "$work/print1.queues.before")"
cmp -s "$work/print3.queues.before" "$work/print3.queues.installed" && pass "install: print3's queue untouched" ||
  fail "install: print3's queue changed"

# 3. Again: nothing left to do.
playbook second-run
for h in "${healthy[@]}"; do
  expect "second run: no change on $h" "$(changed second-run $h)" no
  expect "second run: $h not failed" "$(stats second-run $h failures)" 0
done

# 4. The preview of the way back.
note_hosts undo-check
playbook undo-check print1=rolled_back print2=absent print3=rolled_back --check
check_unchanged undo-check
expect "undo check: print1's queues would be restored" "$(report undo-check print1 queues)" \
  "P1_DRAFT.ppd: restored P1_DRAFT.ppd.O: restored P1_OFFICE.ppd: restored P1_OFFICE.ppd.O: restored"
expect "undo check: print2 would be removed" "$(report undo-check print2 run)" "deinstall, completed"
expect "undo check: print1, print2 changed; print3, with nothing to roll back, not" \
  "$(changed undo-check print1) $(changed undo-check print2) $(changed undo-check print3)" "yes yes no"

# 5. The way back: print1's queues, print2's package. print3's rollback finds
# a file of queue moves that others may write: it refuses and exits with 1,
# and the role reports the host failed from the run record.
on print3 'echo "{}" >/var/log/Plova4.0_QueueMoves.json && chmod 666 /var/log/Plova4.0_QueueMoves.json'
playbook undo print1=rolled_back print2=absent print3=rolled_back
for h in "${healthy[@]}"; do expect "undo: $h not failed" "$(stats undo $h failures)" 0; done
expect "undo: print1's queues restored" "$(report undo print1 queues)" \
  "P1_DRAFT.ppd: restored P1_DRAFT.ppd.O: restored P1_OFFICE.ppd: restored P1_OFFICE.ppd.O: restored"
queue_state print1 >"$work/print1.queues.rolledback"
if cmp -s "$work/print1.queues.before" "$work/print1.queues.rolledback"; then
  pass "undo: print1's queues as before the installation"
else fail "undo: print1's queues differ:"; diff "$work/print1.queues.before" "$work/print1.queues.rolledback" | head || true; fi
expect "undo: print2's package gone" "$(package_left print2)" ""
expect "undo: print3's rollback failed, as its record says" "$(stats undo print3 failures) $(report undo print3 run)" \
  "1 rollback, stopped: the record of queue moves is not a file of root's alone"

# 6. Removal where the package is, and where it is gone already.
playbook absent print1=absent print2=absent print3=absent
for h in "${hosts[@]}"; do expect "absent: $h not failed" "$(stats absent $h failures)" 0; done
expect "absent: print1's package gone" "$(package_left print1)" ""
expect "absent: print1 changed, print2 and print3 not" \
  "$(changed absent print1) $(changed absent print2) $(changed absent print3)" "yes no no"

echo "$failures failed, ${SECONDS} s in all"
[ "$failures" = 0 ]
