#!/bin/bash
# Runs a scenario as root inside a throwaway root: an overlay of / whose
# writes land in an upper directory of the run's own, in private mount, PID
# and network namespaces (loopback up), chrooted, with fresh tmpfs on /tmp,
# /run, /var/log and /dev. The overlay and its mounts are built by the
# functions bin/preview uses too (package/bin/throwaway_view.sh).
#
#   throwaway_root.sh IO_DIR [PACKAGE_TREE [FIXTURES]]
#
# IO_DIR/scenario.sh runs with /bin/sh inside the root, after the helpers of
# e2e_lib.sh. IO_DIR is bound at /run/e2e (so the checkout's own path need
# not be visible inside), PACKAGE_TREE read-only at /run/pkg, FIXTURES (files
# the build made for tests, such as generation-1 PPD files) read-only at
# /run/fixtures. Afterwards
# IO_DIR/out holds: stdout, stderr and status of the scenario, varlog/ (the
# root's /var/log), upper/ (a copy of the upper directory) and upper.txt (one
# line per touched path: type, mode, owner, path, link target).
#
# Programs of a sanitized build (scripts/checked-build) write any report to
# IO_DIR/out/sanitizer/ (writable by every user of the root), where the
# tests' runner looks for it: a report fails the test even when the scenario
# goes on past the program that made it.
set -u
here=$(dirname "$(readlink -f "$0")")

if [ "${1:-}" != --inner ]; then
  io=$(readlink -f "$1")
  pkg=${2:+$(readlink -f "$2")}
  fixtures=${3:+$(readlink -f "$3")}
  [ "$(id -u)" = 0 ] || { echo "throwaway_root: must run as root" >&2; exit 90; }
  [ -f "$io/scenario.sh" ] || { echo "throwaway_root: no $io/scenario.sh" >&2; exit 91; }
  rm -rf "$io/out" && mkdir -p "$io/out/sanitizer" && chmod 1777 "$io/out/sanitizer"
  cp "$here/e2e_lib.sh" "$io/e2e_lib.sh"
  base=$(mktemp -d /tmp/troot.XXXXXX)
  timeout --kill-after=10 "${TROOT_TIMEOUT:-300}" \
    unshare --mount --pid --net --fork --kill-child \
    bash "$0" --inner "$base" "$io" "$pkg" "$fixtures" </dev/null
  rc=$?
  rmdir "$base" 2>/dev/null
  exit $rc
fi

base=$2 io=$3 pkg=$4 fixtures=$5
# The overlay, /proc, /dev, /sys and /run: the technique bin/preview uses.
. "$here/../package/bin/throwaway_view.sh"
set -e
view_mount "$base"
r=$base/root
view_mount_system "$r"
mount -t tmpfs -o mode=1777 tmpfs "$r/tmp"
mount -t tmpfs -o mode=755 tmpfs "$r/var/log"
mkdir "$r/run/e2e"
mount --bind "$io" "$r/run/e2e"
bind_read_only() {
  [ -n "$1" ] && [ -d "$1" ] || return 0
  mkdir "$2" && mount --bind "$1" "$2" && mount -o remount,bind,ro "$2"
}
bind_read_only "$pkg" "$r/run/pkg"
bind_read_only "$fixtures" "$r/run/fixtures"
view_loopback
set +e

chroot "$r" /usr/bin/env -i \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  HOME=/root LANG=C.UTF-8 TERM=dumb OUT=/run/e2e/out \
  ASAN_OPTIONS="log_path=/run/e2e/out/sanitizer/report${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
  UBSAN_OPTIONS="log_path=/run/e2e/out/sanitizer/report${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}" \
  /bin/sh -c '. /run/e2e/e2e_lib.sh && . /run/e2e/scenario.sh' \
  >"$io/out/stdout" 2>"$io/out/stderr"
echo $? >"$io/out/status"

# Stop what the scenario left running (cupsd) before taking the listing.
kill -KILL -1 2>/dev/null
sleep 0.2
cp -a "$r/var/log" "$io/out/varlog"
view_listing "$base/upper" >"$io/out/upper.txt"
cp -a "$base/upper" "$io/out/upper"
exit 0
