#!/usr/bin/env python3
"""The fault sweep: every fault kind at every request number of a populate and
of a refresh of a small generated company, each faulted run followed by a
clean refresh. A run that met a fault must exit non-zero (or, where the
program rightly absorbs it, such as a record count it can do without, leave a
database equal to a fresh populate), and after the clean run the database must
equal a fresh populate of the company, table by table, and hold every row the
company file itself gives (the row oracle, build/bin/roworacle).

It takes minutes (about 2,400 runs of the program at the default scale), so it
is a tool, not a test:

    tools/faultsweep.py [--bin build/bin] [--scale 10] [--kinds transport,...]
                        [--only populate|refresh|reload] [--stride N]
                        [--work DIR] [--keep]

Kinds: transport, malformed, truncated, status=CODE, kill (the run is killed
with SIGKILL while it waits for the answer of that request), and killwrite:
the run is killed just before its Nth write to the database file (through
the preload library killatwrite, built beside the program), for every N the
run makes, or every Nth with --stride, so the kill lands in the middle of a
table's write as well as between tables. A run killed while writing must leave
each table and its history row either as they were before the run or as a
complete load leaves them.

Halves: a populate into an empty database, a refresh of a database populated
before another user changed the company, and a reload (/GETALL over that
populated database). Prints one line per finding and a summary; exits 1 when
anything did not hold.
"""
import argparse
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

DEFAULT_KINDS = "transport,malformed,truncated,status=500,status=3170,kill,killwrite"
NEVER = 999999
INDEX_TABLES = ("entity", "items", "terms", "transaction")


def history_rows(path):
    """The history row of each table, as text."""
    con = sqlite3.connect(path)
    try:
        return {r[0].lower(): repr(r) for r in con.execute("SELECT * FROM history")}
    finally:
        con.close()


def remove_database(path):
    """A database file with the log and journal SQLite keeps beside it: a log
    left by a killed run would otherwise be replayed into the next copy."""
    for ext in ("", "-wal", "-shm", "-journal"):
        if os.path.exists(path + ext):
            os.remove(path + ext)


def rows_by_table(path):
    """Every table's rows as sorted texts; history and the error log tell when,
    not what, and are left out."""
    out = {}
    con = sqlite3.connect(path)
    try:
        names = [r[0] for r in con.execute("SELECT name FROM sqlite_master WHERE type = 'table'")]
        for t in names:
            if t.lower() in ("history", "error_table") or t.startswith("sqlite_"):
                continue
            rows = con.execute('SELECT * FROM "%s"' % t.replace('"', '""')).fetchall()
            out[t.lower()] = sorted(repr(r) for r in rows)
    finally:
        con.close()
    return out


# What the row oracle leaves out: tables read with the company's connection,
# not as records, and lines the build-assembly query does not ask for.
ORACLE_ARGS = ["--skip", "companyactivity,preferences"]


def first_difference(a, b):
    ra, rb = rows_by_table(a), rows_by_table(b)
    for t in sorted(set(ra) | set(rb)):
        if ra.get(t) != rb.get(t):
            return "%s (%d rows against %d)" % (t, len(ra.get(t, [])), len(rb.get(t, [])))
    return ""


class Sweep:
    def __init__(self, args):
        self.bin = os.path.abspath(args.bin)
        self.work = args.work or tempfile.mkdtemp(prefix="faultsweep-")
        os.makedirs(self.work, exist_ok=True)
        self.company = os.path.join(self.work, "co.qbw")
        self.env = dict(os.environ)
        self.env["KELVARO_ROOT"] = os.path.join(self.work, "root")
        self.env["QBSIM_COMPANY"] = self.company
        self.findings = []
        self.runs = 0
        self.stride = args.stride
        self.preload = os.path.join(self.bin, "..", "lib", "libkillatwrite.so")

    def path(self, name):
        return os.path.join(self.work, name)

    def qbsim(self, *args, stdin=None):
        return subprocess.run([os.path.join(self.bin, "qbsim")] + list(args), env=self.env, input=stdin,
                              capture_output=True, text=True, check=True).stdout

    def program(self, *args, kill_after=None, env=None):
        self.runs += 1
        p = subprocess.Popen([os.path.join(self.bin, "DunmereRT")] + list(args), env=env or self.env,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if kill_after is not None:
            time.sleep(kill_after)
            if p.poll() is None:
                p.send_signal(signal.SIGKILL)
        out, err = p.communicate()
        return p.returncode, out, err

    def counted(self, *args):
        self.qbsim("fault", self.company, "%d:transport" % NEVER)
        self.program(*args)
        names = [line.split("\t", 1)[1] for line in self.qbsim("requests", self.company).splitlines() if "\t" in line]
        self.qbsim("fault", self.company)
        return names

    def change_company(self):
        # Another user adds a customer, changes a name's phone and deletes the
        # customer added before the first populate.
        dump = self.qbsim("dump", self.company, "--type", "Customer")
        at = dump.find("<Name>Sweep Gone</Name>")
        start = dump.rfind("<ListID>", 0, at) + len("<ListID>")
        list_id = dump[start:dump.find("<", start)]
        self.qbsim("request", self.company, stdin=(
            "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
            "<CustomerAddRq><CustomerAdd><Name>Sweep Added</Name></CustomerAdd></CustomerAddRq>"
            "<ListDelRq><ListDelType>Customer</ListDelType><ListID>%s</ListID></ListDelRq>"
            "</QBXMLMsgsRq></QBXML>\n.\n" % list_id))

    def oracle(self, db):
        """How the database differs from what the company file itself says it
        must hold (the row oracle), "" when every row is there: a fault that a
        populate and the reference populate share shows here."""
        p = subprocess.run([os.path.join(self.bin, "roworacle"), self.company, db] + ORACLE_ARGS, env=self.env,
                           capture_output=True, text=True)
        if p.returncode == 2:
            sys.exit("the row oracle failed: " + p.stderr)
        return p.stdout.strip().replace("\n", "; ")

    def populate_fresh(self, name):
        remove_database(self.path(name))
        shutil.copyfile(self.path("empty.mdb"), self.path(name))
        rc, out, err = self.program("/GETALL", self.path(name))
        if rc != 0:
            sys.exit("a clean populate failed:\n" + out + err)
        diff = self.oracle(self.path(name))
        if diff:
            self.findings.append("a clean populate (%s) differs from the company file: %s" % (name, diff))
        return self.path(name)

    def setup(self, scale):
        self.qbsim("generate", self.company, "--scale", str(scale))
        self.qbsim("request", self.company, stdin=(
            "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
            "<CustomerAddRq><CustomerAdd><Name>Sweep Gone</Name></CustomerAdd></CustomerAddRq>"
            "</QBXMLMsgsRq></QBXML>\n.\n"))
        rc, out, err = self.program("/CREATEDATABASE", self.path("empty.mdb"))
        if rc != 0:
            sys.exit("the database could not be created:\n" + out + err)
        self.before = self.populate_fresh("before.mdb")
        self.change_company()
        time.sleep(1.1)  # the reference is populated after the change, to the second
        self.reference = self.populate_fresh("reference.mdb")

    def killing_env(self, db, at=0, count=None):
        env = dict(self.env)
        env["LD_PRELOAD"] = os.path.abspath(self.preload)
        env["KILLATWRITE_FILE"] = db
        env["KILLATWRITE_AT"] = str(at)
        if count:
            env["KILLATWRITE_COUNT"] = count
        return env

    def counted_writes(self, base, args):
        db = self.path("count.mdb")
        remove_database(db)
        shutil.copyfile(base, db)
        count = self.path("writes.count")
        self.program(*[a.replace("@DB@", db) for a in args], env=self.killing_env(db, count=count))
        with open(count) as f:
            return int((f.read().split() or ["0"])[0])

    def clean_refresh(self, label, db):
        rc, out, err = self.program("/REFRESHDATABASE", db)
        if rc != 0:
            self.findings.append("%s: the clean refresh after it exited %d: %s" % (label, rc, (out + err)[-300:]))
            return
        diff = first_difference(db, self.reference)
        if diff:
            self.findings.append("%s: after the clean refresh the database differs from a fresh populate: %s" %
                                 (label, diff))
        diff = self.oracle(db)
        if diff:
            self.findings.append("%s: after the clean refresh the database differs from the company file: %s" %
                                 (label, diff))

    def one_write(self, what, base, args, n):
        """A run killed just before its nth write to the database."""
        db = self.path("db.mdb")
        remove_database(db)
        shutil.copyfile(base, db)
        rc, out, err = self.program(*[a.replace("@DB@", db) for a in args], env=self.killing_env(db, at=n))
        label = "%s, killed before write %d" % (what, n)
        if rc != -signal.SIGKILL:
            # A run may make a write or two fewer than the counted one (the
            # error log's rows): past its last write it simply completes.
            diff = first_difference(db, self.reference) if rc == 0 else "exit %d" % rc
            if diff:
                self.findings.append("%s: the run was not killed and the database differs: %s" % (label, diff))
            return
        # Each table as it was, or as a complete load leaves it: its history
        # row tells which, and the rows must agree with it.
        after, was, done = rows_by_table(db), rows_by_table(base), rows_by_table(self.reference)
        h_after, h_was = history_rows(db), history_rows(base)
        for t in sorted(set(h_after) | set(h_was)):
            # The index tables also lose the rows of records that a type
            # table's refresh found deleted, before their own turn comes.
            if t not in after or t in INDEX_TABLES:
                continue
            advanced = h_after.get(t) != h_was.get(t)
            if t in h_was and t not in h_after:
                # History removed before a load that runs outside a
                # transaction: the next refresh reloads the table whole.
                continue
            expected = done if advanced else was
            if after[t] != expected.get(t):
                self.findings.append("%s: table %s holds %d rows, neither as before (%d) nor as loaded (%d), "
                                     "with its history %s" % (label, t, len(after[t]), len(was.get(t, [])),
                                                              len(done.get(t, [])),
                                                              "advanced" if advanced else "as before"))
        self.clean_refresh(label, db)

    def one(self, what, base, args, n, name, kind):
        db = self.path("db.mdb")
        remove_database(db)
        shutil.copyfile(base, db)
        run = [a.replace("@DB@", db) for a in args]
        kill_after = None
        if kind == "kill":
            self.qbsim("fault", self.company, "%d:delay=3000" % n)
            kill_after = 1.0
        else:
            self.qbsim("fault", self.company, "%d:%s" % (n, kind))
        rc, out, err = self.program(*run, kill_after=kill_after)
        self.qbsim("fault", self.company)
        label = "%s, %s at request %d (%s)" % (what, kind, n, name)
        if rc == 0 and kind != "kill":
            diff = first_difference(db, self.reference) or self.oracle(db)
            if diff:
                self.findings.append("%s: exit 0 but the database differs: %s" % (label, diff))
        self.clean_refresh(label, db)

    def sweep(self, what, base, args, kinds):
        remove_database(self.path("count.mdb"))
        shutil.copyfile(base, self.path("count.mdb"))
        names = self.counted(*[a.replace("@DB@", self.path("count.mdb")) for a in args])
        writes = self.counted_writes(base, args) if "killwrite" in kinds else 0
        print("%s: %d requests, %d writes, %d kinds" % (what, len(names), writes, len(kinds)), flush=True)
        for kind in kinds:
            if kind == "killwrite":
                for n in range(1, writes + 1, self.stride):
                    self.one_write(what, base, args, n)
                continue
            for n, name in enumerate(names, 1):
                self.one(what, base, args, n, name, kind)
            print("%s: %s done, %d findings so far" % (what, kind, len(self.findings)), flush=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default=os.path.join(os.path.dirname(__file__), "..", "build", "bin"))
    ap.add_argument("--scale", type=int, default=10)
    ap.add_argument("--kinds", default=DEFAULT_KINDS)
    ap.add_argument("--only", choices=["populate", "refresh", "reload"])
    ap.add_argument("--stride", type=int, default=1, help="kill at every Nth write only (killwrite)")
    ap.add_argument("--work")
    ap.add_argument("--keep", action="store_true", help="keep the work folder")
    args = ap.parse_args()
    s = Sweep(args)
    started = time.time()
    try:
        s.setup(args.scale)
        kinds = [k for k in args.kinds.split(",") if k]
        # A populate into an empty database, and a refresh of one populated
        # before another user changed the company.
        if args.only in (None, "populate"):
            s.sweep("populate", s.path("empty.mdb"), ["/GETALL", "@DB@"], kinds)
        if args.only in (None, "refresh"):
            s.sweep("refresh", s.before, ["/REFRESHDATABASE", "@DB@"], kinds)
        if args.only in (None, "reload"):
            s.sweep("reload", s.before, ["/GETALL", "@DB@"], kinds)
    finally:
        if not args.keep and not args.work:
            shutil.rmtree(s.work, ignore_errors=True)
    for f in s.findings:
        print(f)
    print("%d runs in %.0f s, %d findings" % (s.runs, time.time() - started, len(s.findings)))
    return 1 if s.findings else 0


if __name__ == "__main__":
    sys.exit(main())
