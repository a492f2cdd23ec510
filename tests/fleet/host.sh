#!/bin/bash
# A managed host for the fleet test: a throwaway root (tests/throwaway_root.sh)
# that stays up, with its own file system, queues and cupsd on its own
# loopback, until it is taken down.
#
#   host.sh up DIR QUEUE=PPD... [--no-foomatic]   prints the holder's pid
#   host.sh upper DIR                             lists the paths the host changed
#   host.sh down DIR
#
# DIR is the host's directory on this machine (throwaway_root.sh's IO_DIR).
# Ansible reaches the host through community.general.chroot with ansible_host
# /proc/PID/root and enter_host as its chroot program (see enter_host).
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")

holder_pid() {
  # The holder's command line ends in "fleet-host DIR" (host_scenario.sh).
  local p
  for p in /proc/[0-9]*; do
    tr '\0' '\n' 2>/dev/null <"$p/cmdline" | tail -n 2 | paste -sd' ' | grep -qxF "fleet-host $1" &&
      { echo "${p#/proc/}"; return 0; }
  done
  return 1
}

case "$1" in
up)
  dir=$(readlink -f "$2"); shift 2
  mkdir -p "$dir" && rm -rf "$dir/ready" "$dir/stop" "$dir/out" "$dir/holder"
  : >"$dir/host.conf"
  echo "TAG=$dir" >>"$dir/host.conf"
  for arg in "$@"; do
    case $arg in
      --no-foomatic) echo "NO_FOOMATIC=1" >>"$dir/host.conf" ;;
      *=*) echo "QUEUE $arg" >>"$dir/host.conf" ;;
    esac
  done
  cp "$here/host_scenario.sh" "$dir/scenario.sh"
  TROOT_TIMEOUT=${FLEET_HOST_TIMEOUT:-1200} setsid \
    "$here/../throwaway_root.sh" "$dir" "" "${FLEET_FIXTURES:-}" >"$dir/throwaway.out" 2>&1 &
  for _ in $(seq 1 300); do
    [ -s "$dir/ready" ] && { holder_pid "$dir" | tee "$dir/holder"; exit; }
    [ -s "$dir/out/status" ] && break
    sleep 0.1
  done
  echo "host.sh: host $dir did not come up" >&2
  cat "$dir/out/stderr" "$dir/throwaway.out" >&2 2>/dev/null || true
  exit 1
  ;;
upper)
  # The overlay's upper directory lives on a tmpfs of the host's mount
  # namespace; the holder's parent (throwaway_root.sh's inner shell) sees it.
  dir=$(readlink -f "$2")
  holder=$(cat "$dir/holder")
  inner=$(awk '{print $4}' "/proc/$holder/stat")
  base=$(tr '\0' '\n' <"/proc/$inner/cmdline" | sed -n '/^--inner$/{n;p;q}')
  # Directories that only came up because something below them changed are
  # left out (those that exist on this machine, the lower layer, too).
  cd "/proc/$inner/root$base/upper"
  find . -mindepth 1 -printf '%y %m %u:%g %s %T@ /%P\t%l\n' | sort -k6 |
    while IFS= read -r line; do
      set -- $line
      [ "$1" = d ] && [ -d "$6" ] && continue
      printf '%s\n' "$line"
    done
  ;;
down)
  dir=$(readlink -f "$2")
  touch "$dir/stop"
  for _ in $(seq 1 100); do [ -s "$dir/out/status" ] && exit 0; sleep 0.1; done
  echo "host.sh: host $dir did not stop" >&2; exit 1
  ;;
*) echo "usage: host.sh up|down DIR ..." >&2; exit 2 ;;
esac
