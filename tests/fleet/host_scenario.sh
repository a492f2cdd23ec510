# A managed host of the fleet test, prepared inside its throwaway root (run by
# throwaway_root.sh after e2e_lib.sh): a CUPS server of its own, the queues of
# host.conf, then it holds until host.sh takes it down.
#
# host.conf lines: "QUEUE NAME=PPD" (a PPD path, or fixtures/NAME for a PPD
# file below /run/fixtures), "NO_FOOMATIC=1", "TAG=DIR".
set -u
conf=/run/e2e/host.conf
tag=$(sed -n 's/^TAG=//p' $conf)

# No service manager here: setup restarts CUPS through systemctl, so a
# stand-in restarts this host's cupsd.
cat >/usr/bin/systemctl <<'SH'
#!/bin/sh
kill $(pidof cupsd) 2>/dev/null
while pidof cupsd >/dev/null; do sleep 0.05; done
. /run/e2e/e2e_lib.sh
start_cupsd
SH
chmod 755 /usr/bin/systemctl
# Changes reach the files at once, not while a run is being compared.
echo "DirtyCleanInterval 0" >>/etc/cups/cupsd.conf
start_cupsd || exit 1

sed -n 's/^QUEUE //p' $conf | while IFS== read -r queue ppd; do
  case $ppd in fixtures/*) ppd=/run/fixtures/${ppd#fixtures/} ;; esac
  lpadmin -p "$queue" -E -v file:///dev/null -P "$ppd" 2>/dev/null || echo "lpadmin $queue failed" >&2
  lpadmin -p "$queue" -o PageSize=A4 || true
done
if grep -qx NO_FOOMATIC=1 $conf; then
  rm -f /usr/bin/foomatic-rip /usr/lib/cups/filter/foomatic-rip
fi

echo $$ >/run/e2e/ready
exec sh -c 'while [ ! -e /run/e2e/stop ]; do sleep 0.2; done' fleet-host "$tag"
