# Helpers for scenarios run inside a throwaway root (sourced before each).
# The package tree is at /run/pkg, the scenario's output directory is $OUT.

# Lays the package tree out below a directory, /opt/kwo by default.
lay_package() {
  mkdir -p "${1:-/opt/kwo}" && cp -a /run/pkg/. "${1:-/opt/kwo}/"
}

# Starts the real CUPS server on this root's own loopback and waits for it.
start_cupsd() {
  mkdir -p /var/log/cups /run/cups /var/spool/cups/tmp /var/cache/cups
  /usr/sbin/cupsd "$@" || return 1
  for _ in $(seq 1 100); do
    lpstat -r 2>/dev/null | grep -q 'is running' && return 0
    sleep 0.1
  done
  echo "cupsd did not come up" >&2
  return 1
}

# Runs setup from the laid-out package; any arguments are passed on.
run_setup() {
  (cd /opt/kwo/bin && ./setup "$@")
}

# The maker's generation-1 PPD files, written for the tests by the build.
GEN1=/run/fixtures/ppd-gen1

# make_queue NAME PPD OPTION=CHOICE...: a queue made by the real lpadmin on a
# PPD file (a path, or the name of a generation-1 file), its defaults set by
# lpadmin as an administrator sets them.
make_queue() {
  name=$1 ppd=$2; shift 2
  case $ppd in /*) ;; *) ppd=$GEN1/$ppd ;; esac
  lpadmin -p "$name" -E -v file:///dev/null -P "$ppd" 2>/dev/null || echo "lpadmin -P $name failed" >&2
  for o in "$@"; do lpadmin -p "$name" -o "$o" || echo "lpadmin -o $o failed" >&2; done
}

# restarting_systemctl: the root has no service manager, so systemctl is a
# stand-in that restarts this root's cupsd. Each call is recorded in
# $OUT/restarts, and the new server's process id added to $OUT/cupsd.pids.
restarting_systemctl() {
  rm -f /usr/bin/systemctl
  cat >/usr/bin/systemctl <<'SH'
#!/bin/sh
echo "systemctl $*" >>"$OUT/restarts"
kill $(pidof cupsd) 2>/dev/null
while pidof cupsd >/dev/null; do sleep 0.05; done
. /run/e2e/e2e_lib.sh
start_cupsd && pidof cupsd >>"$OUT/cupsd.pids"
SH
  chmod 755 /usr/bin/systemctl
}
