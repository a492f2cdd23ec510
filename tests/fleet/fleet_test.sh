#!/bin/bash
# The fleet test: the example playbook (deploy/ansible/site.yml) against three
# print servers, each a throwaway root of its own (host.sh) with its own
# queues and cupsd, reached through community.general.chroot. print3 has no
# foomatic-rip, so setup refuses to install there.
#
#   fleet_test.sh SOURCE_ROOT BUILD_ROOT
#
# Checks, in order: a check run changes nothing on any host and names the
# queues that would move; a real run moves the healthy hosts' queues, fails
# print3 and finishes the others; a second run changes nothing; rolled_back
# restores the queues; absent removes the package. Prints the time of each
# playbook run.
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

# The package tarball: scripts/package's, or the package tree while there is
# none; make_tarball.sh adds stand-ins for the pieces the package lacks.
tarball=$work/Plova-4.0-0.tar.gz
if [ -f "$build/Plova-4.0-0.tar.gz" ]; then from=$build/Plova-4.0-0.tar.gz; else from=$build/kwo; fi
"$here/standin/make_tarball.sh" "$from" "$tarball"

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

gen1=fixtures/ppd-gen1
declare -A queues=(
  [print1]="P1_OFFICE P1_DRAFT P1_OTHER"
  [print2]="P2_HALL"
  [print3]="P3_LAB"
)
hosts=(print1 print2 print3)
healthy=(print1 print2)
declare -A pid
cleanup() { for h in "${hosts[@]}"; do "$here/host.sh" down "$work/$h" >/dev/null 2>&1 || true; done; }
trap cleanup EXIT
pid[print1]=$("$here/host.sh" up "$work/print1" P1_OFFICE=$gen1/Velor_Arden_1510dn-PS.ppd \
  P1_DRAFT=$gen1/Velor_Arden_2220dw-PCL.ppd P1_OTHER=fixtures/halden.ppd)
pid[print2]=$("$here/host.sh" up "$work/print2" P2_HALL=$gen1/Velor_Arden_1860n-PS.ppd)
pid[print3]=$("$here/host.sh" up "$work/print3" P3_LAB=$gen1/Velor_Arden_2360n-PS.ppd --no-foomatic)

on() { local h=$1; shift; "$here/enter_host" "/proc/${pid[$h]}/root" /bin/sh -c "$*"; }
# What a host's queues are: each queue's PPD checksum and its defaults.
queue_state() { on "$1" 'for q in $(lpstat -e | sort); do echo "$q $(md5sum </etc/cups/ppd/$q.ppd | cut -c1-32)"; lpoptions -p $q -l | sort; done'; }
for h in "${hosts[@]}"; do queue_state $h >"$work/$h.queues.before"; done

{
  echo "[print_servers]"
  for h in "${hosts[@]}"; do echo "$h ansible_host=/proc/${pid[$h]}/root"; done
  echo "[print_servers:vars]"
  echo "ansible_connection=community.general.chroot"
  echo "ansible_chroot_exe=$here/enter_host"
  echo "ansible_python_interpreter=/usr/bin/python3"
  echo "ansible_remote_tmp=/tmp/.ansible-tmp"
} >"$work/inventory.ini"

cd "$work"   # no ansible.cfg of the checkout or the caller's directory
# Runs the example playbook; its JSON account goes to $work/NAME.json.
playbook() {
  local name=$1 started; shift
  started=$(date +%s.%N)
  ANSIBLE_STDOUT_CALLBACK=ansible.posix.json ANSIBLE_LOCAL_TEMP=$work/ansible-local \
  ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0 \
    ansible-playbook -i "$work/inventory.ini" "$src/deploy/ansible/site.yml" \
    -e plova_tarball="$tarball" "$@" >"$work/$name.json" 2>"$work/$name.err" || true
  if ! python3 -c 'import json,sys; json.load(open(sys.argv[1]))' "$work/$name.json" 2>/dev/null; then
    echo "FAIL: playbook run $name gave no account:"; cat "$work/$name.err" "$work/$name.json"; exit 1
  fi
  printf 'playbook run %-22s %5.1f s\n' "$name:" "$(awk "BEGIN { print $(date +%s.%N) - $started }")"
}
# Reads the JSON account of a run: stats HOST FIELD, or the message of the
# role's queue report (task "Show the queues") for HOST.
stats() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["stats"].get(sys.argv[2],{}).get(sys.argv[3],0))' "$work/$1.json" "$2" "$3"; }
report() {
  python3 - "$work/$1.json" "$2" "$3" <<'PY'
import json, sys
run, host, field = json.load(open(sys.argv[1])), sys.argv[2], sys.argv[3]
for play in run["plays"]:
    for task in play["tasks"]:
        if task["task"]["name"].endswith("Show the queues") and host in task["hosts"]:
            value = task["hosts"][host]["msg"][field]
            print(" ".join(value) if isinstance(value, list) else value)
PY
}
expect() { # expect DESCRIPTION ACTUAL WANTED
  if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: got '$2', wanted '$3'"; fi
}
for h in "${hosts[@]}"; do "$here/host.sh" upper "$work/$h" >"$work/$h.upper.before"; done

# 1. The check run.
playbook check --check --diff
for h in "${hosts[@]}"; do
  "$here/host.sh" upper "$work/$h" >"$work/$h.upper.check"
  if cmp -s "$work/$h.upper.before" "$work/$h.upper.check"; then pass "check run: nothing changed on $h"
  else fail "check run changed $h:"; diff "$work/$h.upper.before" "$work/$h.upper.check" | head -20 || true; fi
done
expect "check run: print1's queues that would move" "$(report check print1 queues_moving)" "P1_DRAFT P1_OFFICE"
expect "check run: print2's queue that would move" "$(report check print2 queues_moving)" "P2_HALL"
for h in "${healthy[@]}"; do
  [ "$(stats check $h changed)" -gt 0 ] && pass "check run: $h reported changed" || fail "check run: $h not reported changed"
done
expect "check run: print3 would fail" "$(stats check print3 failures)" 1

# 2. The real run.
playbook install
for h in "${healthy[@]}"; do
  expect "install: $h not failed" "$(stats install $h failures)" 0
  on $h 'test -x /opt/kwo/bin/setup && test -e /opt/kwo/plovaInfo4.0' && pass "install: package on $h" || fail "install: no package on $h"
  ww=$(on $h 'find /opt/kwo -type d -perm -o+w')
  expect "install: no directory below /opt/kwo writable by others on $h" "$ww" ""
done
expect "install: print1's queues moved" "$(report install print1 queues)" "P1_DRAFT: moved P1_OFFICE: moved"
expect "install: print2's queue moved" "$(report install print2 queues)" "P2_HALL: moved"
expect "install: print3 failed" "$(stats install print3 failures)" 1
for h in "${hosts[@]}"; do queue_state $h >"$work/$h.queues.installed"; done
for q in P1_OFFICE P1_DRAFT; do
  [ "$(grep "^$q " "$work/print1.queues.before")" != "$(grep "^$q " "$work/print1.queues.installed")" ] &&
    pass "install: $q has a new PPD" || fail "install: $q's PPD unchanged"
done
grep -q "^P1_OTHER" "$work/print1.queues.installed" && diff <(grep -A3 '^P1_OTHER' "$work/print1.queues.before") <(grep -A3 '^P1_OTHER' "$work/print1.queues.installed") >/dev/null &&
  pass "install: another maker's queue left alone" || fail "install: P1_OTHER changed"
cmp -s "$work/print3.queues.before" "$work/print3.queues.installed" && pass "install: print3's queue untouched" || fail "install: print3's queue changed"
# The defaults chosen before are the defaults after (the PageSize line).
expect "install: P1_OFFICE keeps A4" "$(grep -c 'PageSize.*\*A4' "$work/print1.queues.installed")" "$(grep -c 'PageSize.*\*A4' "$work/print1.queues.before")"

# 3. The second run.
playbook second-run
for h in "${healthy[@]}"; do expect "second run: no change on $h" "$(stats second-run $h changed)" 0; done

# 4. Roll back.
playbook rollback-check --check -e plova_state=rolled_back
for h in "${healthy[@]}"; do
  "$here/host.sh" upper "$work/$h" >"$work/$h.upper.rbcheck"
  queue_state $h | cmp -s - "$work/$h.queues.installed" && pass "rollback check: $h's queues unchanged" || fail "rollback check changed $h's queues"
done
playbook rollback -e plova_state=rolled_back
for h in "${healthy[@]}"; do
  expect "rollback: $h not failed" "$(stats rollback $h failures)" 0
  queue_state $h >"$work/$h.queues.rolledback"
  if cmp -s "$work/$h.queues.before" "$work/$h.queues.rolledback"; then pass "rollback: $h's queues as before the installation"
  else fail "rollback: $h's queues differ"; diff "$work/$h.queues.before" "$work/$h.queues.rolledback" | head || true; fi
done
expect "rollback: print1's queues restored" "$(report rollback print1 queues)" "P1_DRAFT: restored P1_OFFICE: restored"

# 5. Remove.
playbook absent-check --check -e plova_state=absent
for h in "${healthy[@]}"; do on $h 'test -e /opt/kwo/plovaInfo4.0' && pass "absent check: package still on $h" || fail "absent check removed the package on $h"; done
playbook absent -e plova_state=absent
for h in "${healthy[@]}"; do
  expect "absent: $h not failed" "$(stats absent $h failures)" 0
  left=$(on $h 'ls /opt/kwo/plovaInfo4.0 /opt/kwo/bin/setup /usr/bin/woxgsfilter 2>/dev/null' || true)
  expect "absent: package files gone on $h" "$left" ""
done
playbook absent-again -e plova_state=absent
for h in "${healthy[@]}"; do expect "absent again: no change on $h" "$(stats absent-again $h changed)" 0; done

echo "$failures failed"
[ "$failures" = 0 ]
