#!/usr/bin/python3
# TEMPORARY STAND-IN, used by the fleet test only while the package lacks the
# run record, bin/rollback and bin/preview (make_tarball.sh adds what is
# missing). It imitates their agreed interfaces crudely, by looking at the
# file system before and after a run, so that the fleet test can exercise its
# hosts and the Ansible role. Never part of the package or the role; remove
# it once the real pieces are in the package.
#
#   standin.py snapshot FILE            state of the queues and package files
#   standin.py record FILE PROGRAM ARGS  write the run record from the snapshot
#   standin.py rollback                  restore the queues the last install moved
#   standin.py report UPPER RECORD LOG COMMANDS   preview JSON on stdout
import hashlib, json, os, subprocess, sys, time

RECORD = "/var/log/Plova4.0_UpdateRecord.json"
LOG = "/var/log/Plova4.0_UpdateLog"
WATCHED = ["/opt/kwo", "/usr/share/ppd/kwo", "/usr/bin/woxgsfilter"]


def digest(path):
    # The uninstall script carries the date of the run that wrote it: a
    # rewrite that changes only that line installs nothing new.
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    if path.endswith("/UNINSTALLPLOVA"):
        data = b"\n".join(l for l in data.split(b"\n") if b" dated: " not in l)
    return hashlib.sha256(data).hexdigest()


def files():
    out = {}
    for top in WATCHED:
        if os.path.isfile(top):
            out[top] = digest(top)
        for d, _, names in os.walk(top):
            for n in names:
                out[os.path.join(d, n)] = digest(os.path.join(d, n))
    return out


def ppd_facts(path):
    model, version = None, None
    try:
        for line in open(path, encoding="latin-1"):
            if line.startswith("*ModelName:"):
                model = line.split(":", 1)[1].strip()
            if line.startswith("*% Plova version:"):
                version = int("".join(c for c in line.split(":", 1)[1] if c.isdigit()) or 0)
    except OSError:
        pass
    return model, version


def queues():
    d = "/etc/cups/ppd"
    out = {}
    for n in sorted(os.listdir(d)) if os.path.isdir(d) else []:
        if n.endswith(".ppd"):
            p = os.path.join(d, n)
            out[n[:-4]] = {"ppd": p, "sha": digest(p), "facts": ppd_facts(p)}
    return out


def write_record(record):
    if os.path.exists(RECORD):
        os.replace(RECORD, RECORD + ".1")
    tmp = RECORD + ".new"
    with open(tmp, "w") as f:
        json.dump(record, f, indent=1)
    os.replace(tmp, RECORD)


def now():
    return time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime())


def record(snapshot, program, args):
    before = json.load(open(snapshot))
    after_files, after_queues = files(), queues()
    log = open(LOG, encoding="latin-1").read() if os.path.exists(LOG) else ""
    stopped = "Abandoned because" in log or "setup stopped" in log
    deinstall = "-d" in args
    rec = {
        "package": "Plova", "version": "4.0-0", "program": program,
        "mode": "deinstall" if deinstall else ("upgrade" if before["info"] else "install"),
        "started": before["started"], "ended": now(), "scheduler": "CUPS", "cupsVersion": None,
        "installDir": "/opt/kwo", "completed": not stopped,
        "stopReason": "no foomatic-rip program found" if stopped else None,
        "filesInstalled": sorted(p for p, h in after_files.items() if h and before["files"].get(p) != h),
        "failures": [], "queues": [],
    }
    for name, q in before["queues"].items():
        now_q = after_queues.get(name)
        if now_q and now_q["sha"] != q["sha"]:
            rec["queues"].append({
                "name": name, "ppd": q["ppd"], "oldModel": q["facts"][0], "oldVersion": q["facts"][1],
                "newPpd": None, "carried": {}, "dropped": {},
                "backup": "/usr/share/%s.ppd.rpmsave" % name, "outcome": "moved",
                "standinSha": now_q["sha"]})
    write_record(rec)


def rollback():
    started = now()
    last = None
    for path in (RECORD, RECORD + ".1"):
        if os.path.exists(path):
            r = json.load(open(path))
            if r["program"] == "setup" and any(q["outcome"] == "moved" for q in r["queues"]):
                last = r
                break
    rec = {"package": "Plova", "version": "4.0-0", "program": "rollback", "mode": "rollback",
           "started": started, "scheduler": "CUPS", "cupsVersion": None, "installDir": "/opt/kwo",
           "completed": last is not None, "stopReason": None if last else "no recorded installation",
           "filesInstalled": [], "failures": [], "queues": []}
    for q in (last or {}).get("queues", []):
        if q["outcome"] != "moved":
            continue
        entry = dict(q)
        if digest(q["ppd"]) == q.get("standinSha"):
            tmp = q["ppd"] + ".rollback"
            subprocess.run(["cp", "-p", q["backup"], tmp], check=True)
            os.replace(tmp, q["ppd"])
            entry["outcome"] = "restored"
        else:
            entry["outcome"] = "changed since"
        rec["queues"].append(entry)
    if any(q["outcome"] == "restored" for q in rec["queues"]):
        subprocess.run(["systemctl", "restart", "cups.service"], check=False)
    rec["ended"] = now()
    write_record(rec)
    for q in rec["queues"]:
        print("%s: %s" % (q["name"], q["outcome"]))


def report(upper, record_path, log_path, commands_path):
    changes = []
    for d, dirs, names in os.walk(upper):
        for n in names + [x for x in dirs if os.path.islink(os.path.join(d, x))]:
            p = os.path.join(d, n)
            live = "/" + os.path.relpath(p, upper)
            st = os.lstat(p)
            if (st.st_mode & 0o170000) == 0o020000 and st.st_rdev == 0:
                changes.append({"path": live, "action": "removed"})
            else:
                changes.append({"path": live, "action": "changed" if os.path.lexists(live) else "created"})
    rec = json.load(open(record_path)) if os.path.exists(record_path) else None
    moved = [q for q in (rec or {}).get("queues", []) if q["outcome"] in ("moved", "restored")]
    print(json.dumps({
        "changes": sorted(changes, key=lambda c: c["path"]),
        "queues": [{"name": q["name"], "ppd": q["ppd"], "modelBefore": q["oldModel"],
                    "versionBefore": q["oldVersion"]} for q in moved],
        "commands": open(commands_path).read().splitlines() if os.path.exists(commands_path) else [],
        "record": rec,
        "log": open(log_path, encoding="latin-1").read() if os.path.exists(log_path) else ""}, indent=1))


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "snapshot":
        json.dump({"started": now(), "files": files(), "queues": queues(),
                   "info": os.path.exists("/opt/kwo/plovaInfo4.0")}, open(sys.argv[2], "w"))
    elif cmd == "record":
        record(sys.argv[2], sys.argv[3], sys.argv[4:])
    elif cmd == "rollback":
        rollback()
    elif cmd == "report":
        report(*sys.argv[2:6])
