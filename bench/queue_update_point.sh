#!/bin/bash
# One point of bench/queue_update, run inside a throwaway root:
#
#   queue_update_point.sh Q P RUNS
#
# /run/fixtures holds P package PPD files (ppd/, gzip-compressed) and the
# generation-1 files of the same models and types (gen1/); /run/pkg the
# package tree. Makes Q queues on the generation-1 files (queue i on file
# i mod P, so every queue has its new PPD), configuration files for every
# other queue, and a systemctl that returns at once. Then RUNS times: a fresh
# installation state, setup timed, and the floor timed: what no queue update
# can skip, the three commands a queue needs (backup copy, gzip -d of the new
# PPD's copy, copy over the queue's PPD), each run through the shell as
# setup runs it, and one read of each package PPD file.
# Writes one line a run to $OUT/runs: setup's seconds, the floor's seconds,
# setup's peak memory (KiB), the queues whose PPD setup replaced, and the CPU
# seconds (user and system, the commands' included) of setup and of the floor.
set -euo pipefail
Q=$1 P=$2 RUNS=$3
PRISTINE=/run/bench/pristine   # on the root's tmpfs, not in its upper directory
WORK=/run/bench
FLOOR=/tmp/bench-floor
LOG=/var/log/Plova4.0_UpdateLog

# Setup restarts CUPS twice; no scheduler runs here, so the restart is free.
stand_in_systemctl() {
  printf '#!/bin/sh\nexit 0\n' >/usr/bin/systemctl
  chmod 755 /usr/bin/systemctl
}

# The state every run starts from: the package below /opt/kwo with the P
# package PPD files, the queues' PPD files and the configuration files.
make_pristine() {
  mkdir -p "$PRISTINE/ppd" "$PRISTINE/kwo"
  cp -a /run/pkg/. "$PRISTINE/kwo/"
  rm -f "$PRISTINE"/kwo/ppd/*
  cp /run/fixtures/ppd/*.ppd.gz "$PRISTINE/kwo/ppd/"
  GEN1_FILES=(/run/fixtures/gen1/*.ppd)
  [ "${#GEN1_FILES[@]}" = "$P" ] || { echo "expected $P generation-1 files" >&2; exit 1; }
  local texts=() f i name config_dirs=()
  for f in "${GEN1_FILES[@]}"; do texts+=("$(<"$f")"); done
  # Shell built-ins only: one process a file would take longer than setup.
  for ((i = 0; i < Q; i++)); do
    printf -v name 'q%05d' "$i"
    printf '%s\n' "${texts[i % P]}" >"$PRISTINE/ppd/$name.ppd"
    if ((i % 2 == 0)); then config_dirs+=("$PRISTINE/kwo/$name/root"); fi
  done
  [ "${#config_dirs[@]}" = 0 ] || mkdir -p "${config_dirs[@]}"
  for ((i = 0; i < Q; i += 2)); do
    printf -v name 'q%05d' "$i"
    f=${GEN1_FILES[i % P]##*/}
    printf '%s\n' '%%PLOVA_CONFIGURATION_FILE' '%%PLOVA_VERSION_1.0' '$$$WOXSTARTPRINT' \
      'VERSION     520448' "PRINTERNAME $name" 'PRINTERTYPE 1' 'PRINTERCNCT 2' \
      "PRINTERHOST printer-$name" 'PRINTERREMQ 9100' 'USERNAME    root' 'USERDIR      /opt/kwo' \
      'TMPDIR       /tmp' "PPDFILE      /etc/cups/ppd/$name.ppd" \
      "PPDORGFILE   /usr/share/ppd/kwo/$f.gz" '$$$WOXSTOPPRINT' >"$PRISTINE/kwo/$name/root/plovaConfig"
  done
}

# Where setup put the package PPD files and the queues' backups; known
# after the first run (from its log).
PKG_PPD_DIR=
BACKUP_BASE=

# Back to the state before an installation: nothing setup wrote is left.
reset_root() {
  rm -rf /etc/cups/ppd /opt/kwo "$FLOOR" /var/tmp/PlovaPPDFiles4.0-7.tar /usr/bin/woxgsfilter "$LOG"
  rm -rf /tmp/wox* /tmp/WOX*
  if [ -n "$PKG_PPD_DIR" ]; then
    rm -rf "$PKG_PPD_DIR"
    find "$BACKUP_BASE" -maxdepth 1 -name 'q*.ppd.rpmsave' -delete
  fi
  cp -a "$PRISTINE/ppd" /etc/cups/ppd
  cp -a "$PRISTINE/kwo" /opt/kwo
}

# setup's seconds, peak memory and CPU seconds into SETUP_S, SETUP_KIB and
# SETUP_CPU.
time_setup() {
  local t0 t1
  t0=$EPOCHREALTIME
  (cd /opt/kwo/bin && WOXLPMODE=CUPS /usr/bin/time -f '%M %U %S' -o "$WORK/usage" ./setup) >"$WORK/setup.out" 2>&1
  t1=$EPOCHREALTIME
  SETUP_S=$(echo "$t0 $t1" | awk '{ printf "%.3f", $2 - $1 }')
  read -r SETUP_KIB SETUP_CPU < <(tail -n 1 "$WORK/usage" | awk '{ printf "%d %.2f\n", $1, $2 + $3 }')
}

learn_dirs() {
  PKG_PPD_DIR=$(sed -n 's/^PPD installation dir: //p' "$LOG" | head -n 1)
  [ -d "$PKG_PPD_DIR" ] || { echo "no package PPD directory in the log" >&2; exit 1; }
  # The backup rule: the directory cut right behind its first "/ppd".
  case $PKG_PPD_DIR in
    */ppd*) BACKUP_BASE=${PKG_PPD_DIR%%/ppd*}/ ;;
    *) BACKUP_BASE=$PKG_PPD_DIR ;;
  esac
}

# The floor's commands (one a line), and a compressed copy of each queue's
# new PPD for its gzip -d, made beforehand and untimed: one tee per package
# file writes the copies of all queues on it.
prepare_floor() {
  local i j name copies
  mkdir -p "$FLOOR"
  : >"$WORK/floor.cmds"
  for ((j = 0; j < P && j < Q; j++)); do
    copies=()
    for ((i = j; i < Q; i += P)); do
      printf -v name 'q%05d' "$i"
      copies+=("$FLOOR/$name.ppd.gz")
    done
    tee "${copies[@]}" <"$PKG_PPD_DIR/${GEN1_FILES[j]##*/}.gz" >/dev/null
  done
  for ((i = 0; i < Q; i++)); do
    printf -v name 'q%05d' "$i"
    printf '%s\n' "/bin/cp -f /etc/cups/ppd/$name.ppd $BACKUP_BASE$name.ppd.rpmsave" \
      "/bin/gzip -d $FLOOR/$name.ppd.gz" "/bin/cp -f $FLOOR/$name.ppd /etc/cups/ppd/$name.ppd"
  done >"$WORK/floor.cmds"
}

# The floor's seconds and CPU seconds into FLOOR_S and FLOOR_CPU. xargs
# runs each line as system() does, with sh -c.
time_floor() {
  local t0 t1
  t0=$EPOCHREALTIME
  /usr/bin/time -f '%U %S' -o "$WORK/usage" \
    sh -c 'xargs -d "\n" -n 1 sh -c <"$1" && gzip -dc "$2"/*.ppd.gz >/dev/null' floor "$WORK/floor.cmds" "$PKG_PPD_DIR"
  t1=$EPOCHREALTIME
  FLOOR_S=$(echo "$t0 $t1" | awk '{ printf "%.3f", $2 - $1 }')
  FLOOR_CPU=$(tail -n 1 "$WORK/usage" | awk '{ printf "%.2f", $1 + $2 }')
}

mkdir -p "$WORK"
stand_in_systemctl
make_pristine
: >"$OUT/runs"
for ((run = 1; run <= RUNS; run++)); do
  reset_root
  time_setup
  [ -n "$PKG_PPD_DIR" ] || learn_dirs
  updated=$(grep -c '^Copying .*: result=0$' "$LOG" || true)
  prepare_floor
  time_floor
  echo "$SETUP_S $FLOOR_S $SETUP_KIB $updated $SETUP_CPU $FLOOR_CPU" >>"$OUT/runs"
done
cp "$LOG" "$OUT/setup.log"
cp "$WORK/setup.out" "$OUT/setup.out"
# Keep the root's upper directory (copied out afterwards) small.
reset_root
rm -rf /etc/cups/ppd/* /opt/kwo
