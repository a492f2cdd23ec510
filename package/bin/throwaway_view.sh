# shellcheck shell=bash
# A throwaway view of a machine: an overlay of / whose writes land in an
# upper directory on a tmpfs of the view's own, so that whatever runs inside
# the view (chrooted into it) changes nothing outside. bin/preview points it
# at the live machine; the tests' throwaway roots (tests/throwaway_root.sh)
# build theirs with the same functions.
#
# Sourced by bash. Every function runs as root inside a private mount
# namespace (unshare --mount) that the caller made; mounts made here vanish
# with that namespace.

# Commands that must never reach the live system from inside a view: they
# restart or reconfigure the print scheduler, or load SELinux policy into the
# running kernel. A bare name is looked for where commands live
# (view_command_dirs); a path is taken as it is.
VIEW_GUARDED_COMMANDS=(systemctl service /etc/init.d/cups /etc/init.d/cupsys lpadmin semodule)

# File systems of the kernel's own interfaces: never overlaid.
VIEW_PSEUDO_FS=" proc sysfs devtmpfs devpts cgroup cgroup2 securityfs debugfs tracefs bpf mqueue
  hugetlbfs fusectl configfs pstore efivarfs autofs binfmt_misc selinuxfs rpc_pipefs nsfs "

# view_mount BASE: a tmpfs on BASE holding upper/, work/ and root/, with the
# overlay of / on BASE/root and its writes in BASE/upper.
view_mount() {
  local base=$1
  mount --make-rprivate / &&
    mount -t tmpfs -o mode=755 tmpfs "$base" &&
    mkdir "$base/upper" "$base/work" "$base/root" &&
    mount -t overlay overlay -o "lowerdir=/,upperdir=$base/upper,workdir=$base/work" "$base/root"
}

# view_overlay_mounts BASE: the overlay of / does not reach into the other
# mounted file systems (a /var or /opt of its own, a tmpfs on /tmp): each one
# gets an overlay of its own at its place in the view, its writes in
# BASE/mount<N>/upper. BASE/layers lists every overlay, / first, as "<upper
# directory><tab><lower file system><tab><mount point>"; the lower file
# systems are bound below BASE, each without what is mounted on it. /proc,
# /sys, /dev and /run are left to view_mount_system. A mounted file (rather
# than a directory) is bound read-only.
view_overlay_mounts() {
  local base=$1 root=$1/root n=0 target fstype m
  mkdir "$base/lower" && mount --bind / "$base/lower" || return 1
  printf '%s\t%s\t%s\n' "$base/upper" "$base/lower" / >"$base/layers"
  while read -r target fstype; do
    target=$(printf '%b' "$target")
    case $target in /|/proc|/proc/*|/sys|/sys/*|/dev|/dev/*|/run|/run/*|"$base"|"$base"/*) continue ;; esac
    case $VIEW_PSEUDO_FS in *" $fstype "*) continue ;; esac
    [ -e "$root$target" ] || continue
    if [ ! -d "$target" ]; then
      mount --bind "$target" "$root$target" && mount -o remount,bind,ro "$root$target" || return 1
      continue
    fi
    n=$((n + 1)) m=$base/mount$n
    # The bound file system is a lower directory whose path needs no escaping.
    mkdir "$m" "$m/lower" "$m/upper" "$m/work" &&
      mount --bind "$target" "$m/lower" &&
      mount -t overlay overlay -o "lowerdir=$m/lower,upperdir=$m/upper,workdir=$m/work" "$root$target" ||
      return 1
    printf '%s\t%s\t%s\n' "$m/upper" "$m/lower" "$target" >>"$base/layers"
  done < <(findmnt -rn -o TARGET,FSTYPE)
}

# view_mount_system ROOT: /proc of the process view the caller is in (with
# /proc/sys read-only), a /dev of the view's own (a step that removes
# /dev/<queue> never reaches the machine's device files; its own terminals,
# so that a program can be run on one), /sys read-only and
# a fresh /run (no socket of a live daemon is reachable through it).
view_mount_system() {
  local r=$1 node
  mount -t proc proc "$r/proc" &&
    mount --bind "$r/proc/sys" "$r/proc/sys" && mount -o remount,bind,ro "$r/proc/sys" &&
    mount -t tmpfs -o mode=755 tmpfs "$r/dev" || return 1
  for node in "null 1 3" "zero 1 5" "full 1 7" "random 1 8" "urandom 1 9" "tty 5 0"; do
    set -- $node
    mknod -m 666 "$r/dev/$1" c "$2" "$3" || return 1
  done
  ln -s /proc/self/fd "$r/dev/fd"
  ln -s /proc/self/fd/0 "$r/dev/stdin"
  ln -s /proc/self/fd/1 "$r/dev/stdout"
  ln -s /proc/self/fd/2 "$r/dev/stderr"
  mkdir "$r/dev/pts" "$r/dev/shm" && chmod 1777 "$r/dev/shm" &&
    mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$r/dev/pts" &&
    ln -s pts/ptmx "$r/dev/ptmx" &&
    mount --bind /sys "$r/sys" && mount -o remount,bind,ro "$r/sys" &&
    mount -t tmpfs -o mode=755 tmpfs "$r/run"
}

# view_loopback: the loopback of the caller's private network namespace up,
# so that a connection to a local server is refused at once.
view_loopback() {
  ip link set lo up
}

# view_command_dirs: where a bare command name may be found, one directory a
# line: the directories setup and the shell look in, and bin, sbin, etc and
# lib below the prefix of every running cupsd.
view_command_dirs() {
  local cmdline command
  printf '%s\n' /usr/bin /usr/sbin /usr/ucb /bin /sbin /usr/bsd /etc /usr/etc /usr/lib /lib \
    /usr/local/bin /usr/local/sbin /usr/freeware/bin /usr/libexec
  tr : '\n' <<<"${PATH:-}"
  for cmdline in /proc/[0-9]*/cmdline; do
    command=$(tr '\0' '\n' <"$cmdline" 2>/dev/null | head -n 1)
    case $command in
      /*/sbin/cupsd*|/*/bin/cupsd*) command=${command%/*bin/cupsd*} ;;
      *) continue ;;
    esac
    printf '%s\n' "$command/bin" "$command/sbin" "$command/etc" "$command/lib"
  done
}

# view_guard ROOT BASE: every guarded command present in the view is covered
# by a stand-in that appends "<command> <arguments>" to /run/view/commands
# inside the view and exits with status 0, as a successful run would. The
# stand-in keeps the original's mode, and its bytes after the exit, so that a
# step that reads the file (setup reads the CUPS start-up scripts for their
# prefixes) reads what the machine has. Stand-ins are bind mounts made in the
# view only: the upper directories never show them.
view_guard() {
  local root=$1 base=$2 dirs entry candidates found n=0 standin
  mkdir -p "$root/run/view" "$base/standins" && : >"$root/run/view/commands" || return 1
  local -A covered=()
  dirs=$(view_command_dirs | sort -u)
  for entry in "${VIEW_GUARDED_COMMANDS[@]}"; do
    case $entry in
      /*) candidates=$entry ;;
      *) candidates=$(sed "s|\$|/$entry|" <<<"$dirs") ;;
    esac
    while read -r found; do
      [ -f "$root$found" ] || continue
      # Links are followed inside the view, where their targets live.
      found=$(chroot "$root" readlink -f "$found") || return 1
      [ -n "$found" ] && [ -z "${covered[$found]:-}" ] || continue
      covered[$found]=1 n=$((n + 1)) standin=$base/standins/$n
      {
        printf '#!/bin/sh\n# Stand-in of a throwaway view: the call is recorded, not run.\n'
        printf 'printf "%%s\\n" "%s $*" >>/run/view/commands\nexit 0\n' "$entry"
        cat "$root$found"
      } >"$standin" &&
        chmod --reference="$root$found" "$standin" &&
        mount --bind "$standin" "$root$found" || return 1
    done <<<"$candidates"
  done
}

# view_listing UPPER: one line per path below an upper directory: type (find's
# letter; a removal shows as 'c'), mode, owner, path, a tab, link target.
view_listing() {
  (cd "$1" && find . -mindepth 1 -printf '%y %m %u:%g /%P\t%l\n' | sort -k4)
}
