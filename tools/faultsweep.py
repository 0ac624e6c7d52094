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
                        [--request-stride N] [--mariadb] [--work DIR] [--keep]

Kinds: transport, malformed, truncated, status=CODE, kill (the run is killed
with SIGKILL while it waits for the answer of that request), and killwrite:
the run is killed just before its Nth write to the database file (through
the preload library killatwrite, built beside the program), for every N the
run makes, or every Nth with --stride, so the kill lands in the middle of a
table's write as well as between tables. A run killed while writing must leave
each table and its history row either as they were before the run or as a
complete load leaves them.

With --mariadb every database is one of a MariaDB server's (the one
KELVARO_TEST_MYSQL names, or one the sweep starts with
scripts/mariadb-test-server and stops at its end), each run in a database of
its own, and a write is what the program sends the server (a statement, a
parameter array, a commit), so killwrite kills the run between two of them on
whichever of its connections; the kind cutwrite (server only, and among the
defaults there) cuts that write's connection instead, as a server drops it,
and the run must fail or complete with every row. Tables are compared by
CHECKSUM TABLE. A run that does not end within RUN_BOUND seconds is a finding.

Halves: a populate into an empty database, a refresh of a database populated
before another user changed the company, and a reload (/GETALL over that
populated database). Prints one line per finding and a summary; exits 1 when
anything did not hold.
"""
import argparse
import hashlib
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
# Seconds a run of the program may take at the sweep's scale before it is
# taken for one that never ends.
RUN_BOUND = 300
INDEX_TABLES = ("entity", "items", "terms", "transaction")


# What the row oracle leaves out: tables read with the company's connection,
# not as records, and lines the build-assembly query does not ask for.
ORACLE_ARGS = ["--skip", "companyactivity,preferences"]

# History and the error log tell when, not what, and are left out of a
# table-by-table comparison.
UNCOMPARED = ("history", "error_table")


class FileStore:
    """Databases as SQLite files in the work folder, a database named by its
    file's path."""

    def __init__(self, work):
        self.work = work
        self.env = {}

    def database(self, name):
        return os.path.join(self.work, name + ".mdb")

    def remove(self, db):
        """A database file with the log and journal SQLite keeps beside it: a
        log left by a killed run would otherwise be replayed into the next
        copy."""
        for ext in ("", "-wal", "-shm", "-journal"):
            if os.path.exists(db + ext):
                os.remove(db + ext)

    def copy(self, src, dst):
        self.remove(dst)
        shutil.copyfile(src, dst)

    def create_args(self, db):
        return ["/CREATEDATABASE", db], None

    def args(self, command, db):
        """The program's arguments for a command on the database, and its
        standard input."""
        return [command, db], None

    def target(self, db):
        return db

    def tables(self, db):
        """Every table (but UNCOMPARED) as its row count and a digest of its
        rows, in any order."""
        out = {}
        con = sqlite3.connect(db)
        try:
            names = [r[0] for r in con.execute("SELECT name FROM sqlite_master WHERE type = 'table'")]
            for t in names:
                if t.lower() in UNCOMPARED or t.startswith("sqlite_"):
                    continue
                rows = sorted(repr(r) for r in con.execute('SELECT * FROM "%s"' % t.replace('"', '""')))
                out[t.lower()] = (len(rows), hashlib.sha1("\n".join(rows).encode()).hexdigest())
        finally:
            con.close()
        return out

    def history(self, db):
        """The history row of each table, as text."""
        con = sqlite3.connect(db)
        try:
            return {r[0].lower(): repr(r) for r in con.execute("SELECT * FROM history")}
        finally:
            con.close()

    def killing_env(self, db):
        return {"KILLATWRITE_FILE": db}

    def close(self, keep):
        pass


class ServerStore:
    """Databases on a MariaDB server, each named for the sweep's process; the
    program reaches one through a connection string on its standard input."""

    def __init__(self, work, root):
        self.work = work
        self.pid = None
        self.env = {}
        conn = os.environ.get("KELVARO_TEST_MYSQL")
        if not conn:
            conn = self.start(root)
        self.conn = conn
        fields = dict(kv.split("=", 1) for kv in conn.split(";") if "=" in kv)
        fields = {k.upper(): v for k, v in fields.items()}
        self.port = int(fields.get("PORT", "3306"))
        # The client's password goes in an option file of the sweep's own,
        # never on a command line.
        self.options = os.path.join(work, "client.cnf")
        fd = os.open(self.options, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        with os.fdopen(fd, "w") as f:
            f.write("[client]\nhost=%s\nport=%d\nuser=%s\npassword=%s\n" %
                    (fields.get("SERVER", "127.0.0.1"), self.port, fields.get("UID", ""), fields.get("PWD", "")))
        self.prefix = "faultsweep_%d_" % os.getpid()
        self.made = set()
        self.schemas = {}

    def start(self, root):
        """A server of the sweep's own; durability at commit is not what is
        tested (the program is killed, never the server), so the log is
        flushed lazily and tables share one tablespace, which makes each
        run's copy of its database several times cheaper."""
        folder = os.path.join(self.work, "mariadb")
        # Its temporary files (the install's as well) in a folder of its own:
        # a cleaner of the shared /tmp would take them from under a statement.
        tmp = os.path.join(folder, "tmp")
        os.makedirs(tmp, exist_ok=True)
        script = ("source %s && start_test_mariadb %s --innodb-flush-log-at-trx-commit=0 "
                  "--innodb-file-per-table=OFF >&2 && env" % (os.path.join(root, "scripts", "mariadb-test-server"),
                                                              folder))
        p = subprocess.run(["bash", "-c", script], capture_output=True, text=True, env=dict(os.environ, TMPDIR=tmp))
        env = dict(line.split("=", 1) for line in p.stdout.splitlines() if "=" in line)
        if p.returncode != 0 or not env.get("KELVARO_TEST_MYSQL"):
            sys.exit("the MariaDB server could not be started: " + p.stderr)
        with open(os.path.join(folder, "mariadbd.pid")) as f:
            self.pid = int(f.read().split()[0])
        for k in ("ODBCSYSINI", "ODBCINSTINI"):
            if k in env:
                self.env[k] = env[k]
        return env["KELVARO_TEST_MYSQL"]

    def sql(self, text):
        p = subprocess.run(["mariadb", "--defaults-file=" + self.options, "-N", "-B"], input=text,
                           capture_output=True, text=True)
        if p.returncode != 0:
            sys.exit("the server refused the sweep's statements: " + p.stderr)
        return [line.split("\t") for line in p.stdout.splitlines()]

    @staticmethod
    def q(name):
        return "`%s`" % name.replace("`", "``")

    def database(self, name):
        self.made.add(self.prefix + name)
        return self.prefix + name

    def remove(self, db):
        self.sql("DROP DATABASE IF EXISTS %s;" % self.q(db))

    def schema(self, db):
        rows = self.sql("SELECT table_name, column_name, column_type, is_nullable, column_key FROM "
                        "information_schema.columns WHERE table_schema = '%s' ORDER BY table_name, "
                        "ordinal_position;" % db)
        return tuple(tuple(r) for r in rows)

    def copy(self, src, dst):
        """dst made a copy of src. A copy of the same tables only has its rows
        replaced (a DDL statement a table costs more than the rows of a small
        company); another is made table by table."""
        if src not in self.schemas:
            self.schemas[src] = self.schema(src)
        tables = sorted(set(r[0] for r in self.schemas[src]))
        if self.schema(dst) == self.schemas[src]:
            text = ["SET autocommit = 0;"]
            for t in tables:
                text.append("DELETE FROM %s.%s; INSERT INTO %s.%s SELECT * FROM %s.%s;" %
                            (self.q(dst), self.q(t), self.q(dst), self.q(t), self.q(src), self.q(t)))
            text.append("COMMIT;")
        else:
            (charset, collation), = self.sql("SELECT default_character_set_name, default_collation_name FROM "
                                            "information_schema.schemata WHERE schema_name = '%s';" % src)
            text = ["DROP DATABASE IF EXISTS %s; CREATE DATABASE %s CHARACTER SET %s COLLATE %s;" %
                    (self.q(dst), self.q(dst), charset, collation)]
            for t in tables:
                text.append("CREATE TABLE %s.%s LIKE %s.%s; INSERT INTO %s.%s SELECT * FROM %s.%s;" %
                            (self.q(dst), self.q(t), self.q(src), self.q(t), self.q(dst), self.q(t),
                             self.q(src), self.q(t)))
        self.sql("\n".join(text))

    def connection_file(self, db):
        path = os.path.join(self.work, "connection-" + db)
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        with os.fdopen(fd, "w") as f:
            f.write(self.target(db) + "\n")
        return path

    def create_args(self, db):
        self.remove(db)
        return ["/CONNECT=\"-\"", "/CREATEDATABASE", db], self.connection_file(db)

    def args(self, command, db):
        return ["/CONNECT=\"-\"", command], self.connection_file(db)

    def target(self, db):
        return "%s;DATABASE=%s;" % (self.conn, db)

    def tables(self, db):
        names = [r[0] for r in self.sql("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                                        "'%s';" % db) if r[0].lower() not in UNCOMPARED]
        if not names:
            return {}
        sums = {r[0].split(".", 1)[1].lower(): r[1]
                for r in self.sql("CHECKSUM TABLE %s;" % ", ".join("%s.%s" % (self.q(db), self.q(t)) for t in names))}
        counts = {r[0].lower(): int(r[1]) for r in self.sql(" UNION ALL ".join(
            "SELECT '%s', COUNT(*) FROM %s.%s" % (t, self.q(db), self.q(t)) for t in names) + ";")}
        return {t: (counts[t], sums[t]) for t in counts}

    def history(self, db):
        return {r[0].lower(): repr(r) for r in self.sql("SELECT * FROM %s.history;" % self.q(db))}

    def killing_env(self, db):
        return {"KILLATWRITE_PORT": str(self.port)}

    def close(self, keep):
        if not keep:
            self.sql("".join("DROP DATABASE IF EXISTS %s;" % self.q(db) for db in sorted(self.made)))
        if self.pid:
            # Only the server this sweep started.
            os.kill(self.pid, signal.SIGTERM)
            for _ in range(300):
                try:
                    os.kill(self.pid, 0)
                except ProcessLookupError:
                    break
                time.sleep(0.1)


class Sweep:
    def __init__(self, args):
        self.bin = os.path.abspath(args.bin)
        self.work = os.path.abspath(args.work or tempfile.mkdtemp(prefix="faultsweep-"))
        os.makedirs(self.work, exist_ok=True)
        self.company = os.path.join(self.work, "co.qbw")
        self.env = dict(os.environ)
        self.env["KELVARO_ROOT"] = os.path.join(self.work, "root")
        self.env["QBSIM_COMPANY"] = self.company
        self.findings = []
        self.runs = 0
        self.stride = args.stride
        self.request_stride = args.request_stride
        self.preload = os.path.join(self.bin, "..", "lib", "libkillatwrite.so")
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
        self.known = {}
        self.store = ServerStore(self.work, root) if args.mariadb else FileStore(self.work)
        self.env.update(self.store.env)

    def qbsim(self, *args, stdin=None):
        return subprocess.run([os.path.join(self.bin, "qbsim")] + list(args), env=self.env, input=stdin,
                              capture_output=True, text=True, check=True).stdout

    def program(self, command, db, kill_at_request=None, env=None):
        """The program's command on the database; with kill_at_request, it is
        killed once it waits for QuickBooks' answer to that request."""
        self.runs += 1
        args, stdin = self.store.create_args(db) if command == "/CREATEDATABASE" else self.store.args(command, db)
        with open(stdin or os.devnull) as fin:
            p = subprocess.Popen([os.path.join(self.bin, "DunmereRT")] + args, env=env or self.env, stdin=fin,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            if kill_at_request is not None:
                while p.poll() is None and len(self.requests()) < kill_at_request:
                    time.sleep(0.05)
                if p.poll() is None:
                    p.send_signal(signal.SIGKILL)
            try:
                out, err = p.communicate(timeout=RUN_BOUND)
            except subprocess.TimeoutExpired:
                p.kill()
                out, err = p.communicate()
                return None, out, err
        return p.returncode, out, err

    def requests(self):
        """The names of the requests the company answered since its fault plan
        was set."""
        return [line.split("\t", 1)[1] for line in self.qbsim("requests", self.company).splitlines() if "\t" in line]

    def counted(self, command, db):
        self.qbsim("fault", self.company, "%d:transport" % NEVER)
        self.program(command, db)
        names = self.requests()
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
        p = subprocess.run([os.path.join(self.bin, "roworacle"), self.company, self.store.target(db)] + ORACLE_ARGS,
                           env=self.env, capture_output=True, text=True)
        if p.returncode == 2:
            sys.exit("the row oracle failed: " + p.stderr)
        return p.stdout.strip().replace("\n", "; ")

    def first_difference(self, db):
        """The first table in which the database differs from the reference."""
        ra, rb = self.store.tables(db), self.reference_tables
        for t in sorted(set(ra) | set(rb)):
            if ra.get(t) != rb.get(t):
                return "%s (%d rows against %d)" % (t, ra.get(t, (0,))[0], rb.get(t, (0,))[0])
        return ""

    def populate_fresh(self, name):
        db = self.store.database(name)
        self.store.copy(self.empty, db)
        rc, out, err = self.program("/GETALL", db)
        if rc != 0:
            sys.exit("a clean populate failed:\n" + out + err)
        diff = self.oracle(db)
        if diff:
            self.findings.append("a clean populate (%s) differs from the company file: %s" % (name, diff))
        return db

    def setup(self, scale):
        self.qbsim("generate", self.company, "--scale", str(scale))
        self.qbsim("request", self.company, stdin=(
            "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
            "<CustomerAddRq><CustomerAdd><Name>Sweep Gone</Name></CustomerAdd></CustomerAddRq>"
            "</QBXMLMsgsRq></QBXML>\n.\n"))
        self.empty = self.store.database("empty")
        rc, out, err = self.program("/CREATEDATABASE", self.empty)
        if rc != 0:
            sys.exit("the database could not be created:\n" + out + err)
        self.before = self.populate_fresh("before")
        self.change_company()
        time.sleep(1.1)  # the reference is populated after the change, to the second
        self.reference = self.populate_fresh("reference")
        self.reference_tables = self.store.tables(self.reference)

    def killing_env(self, db, at=0, count=None):
        env = dict(self.env)
        env["LD_PRELOAD"] = os.path.abspath(self.preload)
        env.update(self.store.killing_env(db))
        env["KILLATWRITE_AT"] = str(at)
        if count:
            env["KILLATWRITE_COUNT"] = count
        return env

    def counted_writes(self, base, command):
        db = self.store.database("count")
        self.store.copy(base, db)
        count = os.path.join(self.work, "writes.count")
        self.program(command, db, env=self.killing_env(db, count=count))
        with open(count) as f:
            return int((f.read().split() or ["0"])[0])

    def clean_refresh(self, label, db):
        rc, out, err = self.program("/REFRESHDATABASE", db)
        if rc != 0:
            self.findings.append("%s: the clean refresh after it exited %d: %s" % (label, rc, (out + err)[-300:]))
            return
        diff = self.first_difference(db)
        if diff:
            self.findings.append("%s: after the clean refresh the database differs from a fresh populate: %s" %
                                 (label, diff))
        diff = self.oracle(db)
        if diff:
            self.findings.append("%s: after the clean refresh the database differs from the company file: %s" %
                                 (label, diff))

    def one_write(self, what, base, command, n, cut=False):
        """A run killed just before its nth write to the database, or (cut)
        one whose connection to the server is cut at that write."""
        db = self.store.database("db")
        self.store.copy(base, db)
        env = self.killing_env(db, at=n)
        if cut:
            env["KILLATWRITE_CUT"] = "1"
        rc, out, err = self.program(command, db, env=env)
        label = "%s, %s write %d" % (what, "connection cut at" if cut else "killed before", n)
        if rc is None:
            self.findings.append("%s: the run did not end" % label)
        elif rc == 0 or (not cut and rc != -signal.SIGKILL):
            # A run may make a write or two fewer than the counted one (the
            # error log's rows): past its last write it simply completes. A
            # cut it survives must leave every row a complete run does.
            diff = (self.first_difference(db) or self.oracle(db)) if rc == 0 else "exit %d" % rc
            if diff:
                self.findings.append("%s: the run %s and the database differs: %s" %
                                     (label, "exited 0" if cut else "was not killed", diff))
            return
        # Each table as it was, or as a complete load leaves it: its history
        # row tells which, and the rows must agree with it.
        after, was, done = self.store.tables(db), self.tables_of(base), self.reference_tables
        h_after, h_was = self.store.history(db), self.history_of(base)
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
                                     "with its history %s" % (label, t, after[t][0], was.get(t, (0,))[0],
                                                              done.get(t, (0,))[0],
                                                              "advanced" if advanced else "as before"))
        self.clean_refresh(label, db)

    def tables_of(self, base):
        if base not in self.known:
            self.known[base] = (self.store.tables(base), self.store.history(base))
        return self.known[base][0]

    def history_of(self, base):
        self.tables_of(base)
        return self.known[base][1]

    def one(self, what, base, command, n, name, kind):
        db = self.store.database("db")
        self.store.copy(base, db)
        kill_at = None
        if kind == "kill":
            # Long enough that the run is surely still waiting when killed.
            self.qbsim("fault", self.company, "%d:delay=60000" % n)
            kill_at = n
        else:
            self.qbsim("fault", self.company, "%d:%s" % (n, kind))
        rc, out, err = self.program(command, db, kill_at_request=kill_at)
        self.qbsim("fault", self.company)
        label = "%s, %s at request %d (%s)" % (what, kind, n, name)
        if rc is None:
            self.findings.append("%s: the run did not end" % label)
        elif rc == 0 and kind != "kill":
            diff = self.first_difference(db) or self.oracle(db)
            if diff:
                self.findings.append("%s: exit 0 but the database differs: %s" % (label, diff))
        self.clean_refresh(label, db)

    def sweep(self, what, base, command, kinds):
        count = self.store.database("count")
        self.store.copy(base, count)
        names = self.counted(command, count)
        writes = self.counted_writes(base, command) if {"killwrite", "cutwrite"} & set(kinds) else 0
        print("%s: %d requests, %d writes, %d kinds" % (what, len(names), writes, len(kinds)), flush=True)
        for kind in kinds:
            if kind in ("killwrite", "cutwrite"):
                for n in range(1, writes + 1, self.stride):
                    self.one_write(what, base, command, n, cut=kind == "cutwrite")
                print("%s: %s done, %d findings so far" % (what, kind, len(self.findings)), flush=True)
                continue
            for n in range(1, len(names) + 1, self.request_stride):
                self.one(what, base, command, n, names[n - 1], kind)
            print("%s: %s done, %d findings so far" % (what, kind, len(self.findings)), flush=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default=os.path.join(os.path.dirname(__file__), "..", "build", "bin"))
    ap.add_argument("--scale", type=int, default=10)
    ap.add_argument("--kinds")
    ap.add_argument("--only", choices=["populate", "refresh", "reload"])
    ap.add_argument("--stride", type=int, default=1, help="kill at every Nth write only (killwrite)")
    ap.add_argument("--request-stride", type=int, default=1, help="fault every Nth request only (the other kinds)")
    ap.add_argument("--mariadb", action="store_true",
                    help="every database on a MariaDB server (KELVARO_TEST_MYSQL's, or one started for the sweep)")
    ap.add_argument("--work")
    ap.add_argument("--keep", action="store_true", help="keep the work folder")
    args = ap.parse_args()
    kinds = [k for k in (args.kinds or DEFAULT_KINDS + (",cutwrite" if args.mariadb else "")).split(",") if k]
    if "cutwrite" in kinds and not args.mariadb:
        sys.exit("cutwrite cuts a connection to a server: it needs --mariadb")
    s = Sweep(args)
    started = time.time()
    try:
        s.setup(args.scale)
        # A populate into an empty database, and a refresh of one populated
        # before another user changed the company.
        if args.only in (None, "populate"):
            s.sweep("populate", s.empty, "/GETALL", kinds)
        if args.only in (None, "refresh"):
            s.sweep("refresh", s.before, "/REFRESHDATABASE", kinds)
        if args.only in (None, "reload"):
            s.sweep("reload", s.before, "/GETALL", kinds)
    finally:
        s.store.close(args.keep)
        if not args.keep and not args.work:
            shutil.rmtree(s.work, ignore_errors=True)
    for f in s.findings:
        print(f)
    print("%d runs in %.0f s, %d findings" % (s.runs, time.time() - started, len(s.findings)))
    return 1 if s.findings else 0


if __name__ == "__main__":
    sys.exit(main())
