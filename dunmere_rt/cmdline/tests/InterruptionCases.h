#pragma once
// Ctrl-C, SIGTERM or SIGHUP at many moments of a real run, through the built
// program on either kind of database: at the start program's first moment,
// before its first table, in the middle of a table, at the next table's
// first request after a commit, after a table failed, between the two kinds
// of a group loaded through one row, during a refresh's pass after its last
// table, after its last table, and at moments drawn at random. Each time the
// report (a line per table on standard output, a sentence on standard error,
// the status) is held against what the database holds: a table told done
// has its history row moved and every row of the company file (the row
// oracle); one told interrupted, not run or failed has its history and its
// rows as before, and a group told with some kinds loaded has those kinds
// done and the others as before; the sentence names each table under the
// word its line has; the status is 130 (129 for SIGHUP) while a table is
// left, else the run's own (0).
//
// Before each run every history row is set back to 2001 and one record's
// row of each table is taken out, so that a table the run completed (a
// populate's, or a refresh's asked from 2001) differs from one it did not.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dunmere_rt/cmdline/tests/FaultPlan.h"
#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/ScenarioTest.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/operations/TableGridModel.h"
#include "platform/ado/Ado.h"
#include "qbsim/QbSim.h"
#include "tools/roworacle/RowOracle.h"

namespace dunmere_rt::testing {

// What the database holds of a table: its history row's time as the grid
// shows it, and its row count (-1 for no such table).
struct HeldTable {
  std::string history;
  long rows = -1;
};
using HeldTables = std::map<std::string, HeldTable>;  // by lower-case name

inline std::string DatabaseKindWord(const platform::ado::Connection& db) {
  return db.Kind() == platform::ado::DatabaseKind::MySQL ? "MYSQL" : "";
}

inline HeldTables Held(platform::ado::Connection& db) {
  HeldTables out;
  auto c = db.shared_from_this();
  const auto history = LastRefreshedReader(c, DatabaseKindWord(db));
  for (const auto& t : db.TableNames()) {
    const std::string name = platform::ToLower(t);
    auto rs = platform::ado::Recordset::Create();
    rs->Open("SELECT COUNT(*) FROM " + db.QuoteIdentifier(t), c);
    out[name] = {history(name), long(rs->Fields().Item(0L).Value().ToLong())};
  }
  // A group loaded through its kinds shows on its own row.
  out["billpayment"] = {history("billpayment"), out["billpaymentcheck"].rows + out["billpaymentcreditcard"].rows};
  return out;
}

// The state each run starts from: every history row in 2001, and of each
// record table one record's row taken out.
inline void SetBack(platform::ado::Connection& db) {
  auto c = db.shared_from_this();
  db.Execute("UPDATE history SET ModifiedDate = ?",
             {platform::Variant(platform::OleDate::FromParts(2001, 1, 1, 0, 0, 0))});
  for (const auto& t : db.TableNames()) {
    std::string key;
    for (const auto& col : db.Columns(t))
      if (platform::IEquals(col.name, "ListID") || platform::IEquals(col.name, "TxnID")) key = col.name;
    if (key.empty() || platform::IEquals(t, "history")) continue;
    auto rs = platform::ado::Recordset::Create();
    rs->Open("SELECT " + key + " FROM " + db.QuoteIdentifier(t), c);
    if (rs->Eof()) continue;
    platform::Variant id = rs->Fields().Item(0L).Value();
    rs->Close();
    db.Execute("DELETE FROM " + db.QuoteIdentifier(t) + " WHERE " + key + " = ?", {id});
  }
}

struct ReportLine {
  std::string table, status, reason;
};
inline std::vector<ReportLine> ReportLines(const std::string& out) {
  std::vector<ReportLine> lines;
  for (std::size_t at = 0; at < out.size();) {
    std::size_t end = out.find('\n', at);
    std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? out.size() : end + 1;
    auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    auto tab2 = line.find('\t', tab + 1);
    lines.push_back({line.substr(0, tab), line.substr(tab + 1, tab2 == std::string::npos ? std::string::npos : tab2 - tab - 1),
                     tab2 == std::string::npos ? std::string() : line.substr(tab2 + 1)});
  }
  return lines;
}

// The names of a list as the report joins them ("A, B").
inline std::vector<std::string> SplitNames(const std::string& list) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < list.size();) {
    std::size_t end = list.find(", ", at);
    if (end == std::string::npos) end = list.size();
    out.push_back(list.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

// The list the sentence gives after `word`, up to the first of `stops`
// (none when the sentence has no such word).
inline std::vector<std::string> NamesAfter(const std::string& sentence, const std::string& word, const char* stops) {
  const std::size_t at = sentence.find(word);
  if (at == std::string::npos) return {};
  const std::size_t from = at + word.size();
  return SplitNames(sentence.substr(from, sentence.find_first_of(stops, from) - from));
}

// The interrupt's sentence on standard error names each table under the word
// its line has, in the lines' order: completed (done or skipped), failed,
// interrupted, refreshed but not finished, not run.
inline void ExpectSentenceIsTheLines(const std::string& err, const std::vector<ReportLine>& lines) {
  const std::size_t at = err.rfind(" was interrupted (SIG");
  if (at == std::string::npos) return;  // ended before the signal: the run's own words
  const std::size_t begin = err.rfind('\n', at);
  const std::string sentence = err.substr(begin == std::string::npos ? 0 : begin + 1,
                                          err.find('\n', at) - (begin == std::string::npos ? 0 : begin + 1));
  SCOPED_TRACE(sentence);
  if (sentence.find("before it began any table") != std::string::npos) {
    EXPECT_TRUE(lines.empty()) << "told before any table, with a line per table";
    return;
  }
  std::vector<std::string> completed, failed, interrupted, waiting, notRun;
  for (const auto& l : lines) {
    if (l.status == "ERROR")
      failed.push_back(l.table);
    else if (l.status == "not run")
      notRun.push_back(l.table);
    else if (l.status != "interrupted")
      completed.push_back(l.table);
    else if (l.reason.find("changes are stored") != std::string::npos)
      waiting.push_back(l.table);
    else
      interrupted.push_back(l.table);
  }
  EXPECT_EQ(NamesAfter(sentence, "Tables completed: ", ";."), completed);
  if (completed.empty()) {
    EXPECT_NE(sentence.find("No table was completed"), std::string::npos);
  }
  EXPECT_EQ(NamesAfter(sentence, "; failed: ", "."), failed);
  std::vector<std::string> told = NamesAfter(sentence, "Table interrupted: ", ";");
  if (told.empty()) told = NamesAfter(sentence, "Tables interrupted: ", ";");
  EXPECT_EQ(told, interrupted);
  EXPECT_EQ(NamesAfter(sentence, "Refreshed but not finished: ", ":"), waiting);
  EXPECT_EQ(NamesAfter(sentence, "Not run: ", "."), notRun);
}

// The status of a run a signal interrupted while a table was left.
inline int InterruptedStatusOf(int sig) { return sig == SIGHUP ? 129 : 130; }

// The report of a run interrupted by `sig` against what the database holds
// now and held before it. Returns the report's lines.
inline std::vector<ReportLine> ExpectReportIsTheDatabase(const std::string& company, platform::ado::Connection& db,
                                                         const HeldTables& before, const ProcResult& r,
                                                         bool refresh, int sig) {
  EXPECT_EQ(r.signal, 0) << "ended by the signal's default action\n" << r.err;
  const HeldTables after = Held(db);
  const auto lines = ReportLines(r.out);
  ExpectSentenceIsTheLines(r.err, lines);
  const std::string doneWord = refresh ? "Refreshed" : "Populated";
  std::set<std::string> done, seen;
  bool left = false, failed = false;
  auto held = [](const HeldTables& t, const std::string& name) { return t.count(name) ? t.at(name) : HeldTable{}; };
  for (const auto& l : lines) {
    SCOPED_TRACE(l.table + "\t" + l.status + "\t" + l.reason);
    const std::string name = platform::ToLower(l.table);
    EXPECT_TRUE(seen.insert(name).second) << "told twice";
    const HeldTable b = held(before, name), a = held(after, name);
    // A group stopped between its kinds: "billpaymentcheck loaded;
    // billpaymentcreditcard rolled back".
    const std::size_t split = l.reason.find(" loaded; ");
    if (l.status == doneWord) {
      // A populate of a table the company has no record of stores no history.
      if (refresh || a.rows != 0) {
        EXPECT_NE(a.history, b.history) << "told done, but its history did not move";
      }
      done.insert(name);
      if (name == "billpayment") done.insert({"billpaymentcheck", "billpaymentcreditcard"});
    } else if (l.status == "SKIPPED") {
    } else if (l.status == "interrupted" && split != std::string::npos && l.reason.ends_with(" rolled back")) {
      const std::string loaded = l.reason.substr(0, split);
      const std::string back = l.reason.substr(split + std::string_view(" loaded; ").size());
      for (const auto& kind : SplitNames(loaded)) {
        SCOPED_TRACE(kind + " told loaded");
        EXPECT_NE(held(after, kind).history, held(before, kind).history) << "its history did not move";
        done.insert(kind);
      }
      for (const auto& kind : SplitNames(back.substr(0, back.size() - std::string(" rolled back").size()))) {
        SCOPED_TRACE(kind + " told rolled back");
        EXPECT_EQ(held(after, kind).history, held(before, kind).history) << "its history moved";
        EXPECT_EQ(held(after, kind).rows, held(before, kind).rows) << "its rows changed";
      }
      left = true;
    } else {
      EXPECT_TRUE(l.status == "interrupted" || l.status == "not run" || l.status == "ERROR") << "no such word";
      EXPECT_EQ(a.history, b.history) << "told not done, but its history moved";
      // A refresh's table whose changes are stored but whose history waits
      // for the pass keeps only its history.
      if (l.reason.find("changes are stored") == std::string::npos) {
        EXPECT_EQ(a.rows, b.rows) << "told not done, but its rows changed";
      }
      left = left || l.status != "ERROR";
      failed = failed || l.status == "ERROR";
    }
  }
  if (!done.empty()) {
    roworacle::Options o;
    o.loaded = done;
    o.skip = {"companyactivity", "preferences"};
    EXPECT_EQ(Lines(roworacle::Compare(roworacle::FromCompany(company), db, o)), "")
        << "a table told done lacks rows of the company file";
  }
  if (left) {
    EXPECT_EQ(r.status, InterruptedStatusOf(sig)) << r.err;
  } else if (!lines.empty()) {
    EXPECT_EQ(r.status, failed ? 1 : 0) << r.err;
  }
  // A word on standard error whenever the signal came before the process ended.
  if (r.status == InterruptedStatusOf(sig)) {
    EXPECT_NE(r.err.find(" was interrupted (SIG"), std::string::npos) << r.err;
  }
  return lines;
}

// The table of a query request's name: "InvoiceQueryRq" -> "Invoice".
inline std::string TableOfRequest(const std::string& request) { return request.substr(0, request.find("QueryRq")); }

// A table's query after the first `skip` requests, the `nth` of its name
// (its second block, for a load), of a table whose name is a table's.
inline int NthTableRequest(const std::vector<std::string>& names, std::size_t skip, int nth) {
  std::map<std::string, int> seen;
  for (std::size_t i = skip; i < names.size(); ++i) {
    const std::string& n = names[i];
    if (n.ends_with("QueryRq") && !n.starts_with("Item") && n.find("Deleted") == std::string::npos &&
        n != "HostQueryRq" && n != "CompanyQueryRq" && n != "PreferencesQueryRq" && ++seen[n] == nth)
      return int(i) + 1;
  }
  return 0;
}

// The refresh's pass's first request: the first after the last table's
// (VendorType's) query and its deleted records' (0: none).
inline int FirstPassRequest(const std::vector<std::string>& names) {
  int last = RequestNumber(names, "VendorTypeQueryRq", -1);
  while (last > 0 && std::size_t(last) < names.size() && names[std::size_t(last)].find("Deleted") != std::string::npos)
    ++last;
  return last > 0 && std::size_t(last) < names.size() ? last + 1 : 0;
}

struct InterruptMoment {
  const char* what;
  bool refresh;
  int signal;
  // The request the run is held at (1-based; 0: held nowhere, and the
  // signal comes once `after` says so).
  std::function<int(const std::vector<std::string>& names)> at;
  // A request answered with an error before that (0: none).
  std::function<int(const std::vector<std::string>& names)> failAt = {};
};

// Runs `args` held at the moment's request (or until `ready`), signals it,
// and holds the report against the database.
inline std::vector<ReportLine> InterruptAt(const std::string& company, const ProgramDatabase& run,
                                           const InterruptMoment& m) {
  SCOPED_TRACE(m.what);
  const auto args = run.Args(m.refresh ? "/REFRESHDATABASE" : "/GETALL");
  auto db = run.Open();
  SetBack(*db);
  const auto names = CountedRequests(company, args);
  SetBack(*db);  // the counting run completed every table
  const HeldTables before = Held(*db);
  const int at = m.at(names);
  EXPECT_GT(at, 0) << "no such request";
  std::vector<QbSim::Fault> plan;
  QbSim::Fault hold;
  hold.atRequest = at;
  hold.kind = QbSim::Fault::Kind::Delay;
  hold.delayMs = 120000;
  plan.push_back(hold);
  if (m.failAt) {
    QbSim::Fault refuse;
    refuse.atRequest = m.failAt(names);
    EXPECT_GT(refuse.atRequest, 0);
    refuse.kind = QbSim::Fault::Kind::Status;
    refuse.statusCode = 3180;
    plan.push_back(refuse);
  }
  QbSim::SetFaultPlan(company, plan);
  static int runs = 0;
  StartedProgram p = StartProgram(args, "interrupted" + platform::IntToText(++runs));
  AwaitRequest(company, at, [&] { return p.Ended(); });
  EXPECT_FALSE(p.Ended()) << "the run ended before it was held";
  p.Signal(m.signal);
  ProcResult r = p.End();
  QbSim::ClearFaultPlan(company);
  return ExpectReportIsTheDatabase(company, *db, before, r, m.refresh, m.signal);
}

inline int Count(const std::vector<ReportLine>& lines, const std::string& status) {
  int n = 0;
  for (const auto& l : lines) n += l.status == status;
  return n;
}
inline std::string StatusOf(const std::vector<ReportLine>& lines, const std::string& table) {
  for (const auto& l : lines)
    if (platform::IEquals(l.table, table)) return l.status + (l.reason.empty() ? "" : "\t" + l.reason);
  return "(no line)";
}

// A payment of each kind of the bill-payment group, paying part of an open
// bill, so that the group's row stands for two tables with rows.
inline void PayABillByCheckAndByCard(const std::string& company) {
  pugi::xml_document d;
  platform::xml::Parse(d, QbSim::Dump(company, "Bill"));
  std::string bill, vendor;
  for (auto r : platform::xml::ChildElements(d.document_element().first_child().first_child()))
    if (bill.empty() && platform::xml::ChildText(r, "IsPaid") == "false") {
      bill = platform::xml::ChildText(r, "TxnID");
      vendor = platform::xml::ChildText(r.child("VendorRef"), "FullName");
    }
  ASSERT_FALSE(bill.empty()) << "the company has no open bill";
  const std::string payee = "<PayeeEntityRef><FullName>" + vendor + "</FullName></PayeeEntityRef>";
  const std::string applied =
      "<AppliedToTxnAdd><TxnID>" + bill + "</TxnID><PaymentAmount>10.00</PaymentAmount></AppliedToTxnAdd>";
  SendToCompany(company,
                "<BillPaymentCheckAddRq><BillPaymentCheckAdd>" + payee +
                    "<BankAccountRef><FullName>Checking</FullName></BankAccountRef><IsToBePrinted>0</IsToBePrinted>" +
                    applied + "</BillPaymentCheckAdd></BillPaymentCheckAddRq>"
                    "<BillPaymentCreditCardAddRq><BillPaymentCreditCardAdd>" + payee +
                    "<CreditCardAccountRef><FullName>Company Visa</FullName></CreditCardAccountRef>" + applied +
                    "</BillPaymentCreditCardAdd></BillPaymentCreditCardAddRq>");
}

inline void CheckInterruptsAtChosenMoments(const std::string& company, const ProgramDatabase& run) {
  PayABillByCheckAndByCard(company);
  ASSERT_EQ(RunProgram(run.Args("/GETALL")).status, 0);
  // The first table's query after the connection's questions.
  const auto firstTable = [](const std::vector<std::string>& names) { return NthTableRequest(names, 0, 1); };
  // A load's second block, so that rows of it were written; a refresh's first request.
  const auto midLoad = [](const std::vector<std::string>& names) { return NthTableRequest(names, 10, 2); };
  const auto midRefresh = [](const std::vector<std::string>& names) { return NthTableRequest(names, 10, 1); };
  {
    auto lines = InterruptAt(company, run,
                             {"before the first table", false, SIGINT, [](const std::vector<std::string>&) { return 1; }});
    EXPECT_EQ(Count(lines, "Populated"), 0);
  }
  {
    auto lines = InterruptAt(company, run, {"before the first table's answer", true, SIGTERM, firstTable});
    EXPECT_EQ(Count(lines, "Refreshed"), 0);
    EXPECT_LE(Count(lines, "interrupted"), 1);
  }
  for (bool refresh : {false, true}) {
    auto lines = InterruptAt(company, run,
                             {"in the middle of a table", refresh, refresh ? SIGTERM : SIGINT,
                              refresh ? std::function<int(const std::vector<std::string>&)>(midRefresh) : midLoad});
    EXPECT_EQ(Count(lines, "interrupted"), 1);
    EXPECT_GE(Count(lines, refresh ? "Refreshed" : "Populated"), 1);
  }
  {
    // Held at the first request after the customers' (the next table's, or
    // its read ahead): the customers were committed.
    auto lines = InterruptAt(company, run,
                             {"just after a table's commit", false, SIGTERM, [](const std::vector<std::string>& names) {
                                return RequestNumber(names, "CustomerQueryRq", -1) + 1;
                              }});
    EXPECT_EQ(StatusOf(lines, "Customer"), "Populated");
  }
  {
    // The customers' answer refused, the run held four tables later.
    auto lines = InterruptAt(
        company, run,
        {"after a table failed", false, SIGINT,
         [](const std::vector<std::string>& names) { return RequestNumber(names, "EmployeeQueryRq", 1); },
         [](const std::vector<std::string>& names) { return RequestNumber(names, "CustomerQueryRq", -1); }});
    EXPECT_EQ(StatusOf(lines, "Customer").substr(0, 6), "ERROR\t");
    EXPECT_GE(Count(lines, "not run"), 1);
  }
  for (bool refresh : {false, true}) {
    // The bill payments load through one row, a commit a kind: held at the
    // second kind's first request, the first is stored and the second not.
    const auto secondKind = [](const std::vector<std::string>& names) {
      return RequestNumber(names, "BillPaymentCreditCardQueryRq", 1);
    };
    auto lines = InterruptAt(company, run, {"between a group's two kinds", refresh, SIGHUP, secondKind});
    EXPECT_EQ(StatusOf(lines, "BillPayment"),
              "interrupted\tbillpaymentcheck loaded; billpaymentcreditcard rolled back");
  }
  {
    // The pass fetches what the refreshed records name, after the last table.
    auto lines = InterruptAt(company, run, {"during the refresh's pass", true, SIGTERM, FirstPassRequest});
    EXPECT_EQ(Count(lines, "not run"), 0);
    EXPECT_GE(Count(lines, "interrupted"), 1) << "the tables whose records asked the pass for others";
  }
}

// After the last table: the signal comes once the last table's history row
// is there, so the run is somewhere between that commit and its end.
inline void CheckInterruptsAfterTheLastTable(const std::string& company, const ProgramDatabase& run) {
  ASSERT_EQ(RunProgram(run.Args("/GETALL")).status, 0);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    auto db = run.Open();
    SetBack(*db);
    const HeldTables before = Held(*db);
    StartedProgram p = StartProgram(run.Args("/GETALL"), "last-signal" + platform::IntToText(sig));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto watcher = run.Open();
    const std::string set = History(*watcher, "vendortype");
    while (History(*watcher, "vendortype") == set && !p.Ended() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    watcher->Close();
    p.Signal(sig);
    ProcResult r = p.End();
    auto lines = ExpectReportIsTheDatabase(company, *db, before, r, false, sig);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Count(lines, "Populated") + Count(lines, "SKIPPED"), int(lines.size())) << r.out;
  }
}

// The program started and held at its start's first moment, once the start
// catches the signals and before it loads the program's library, until a
// signal comes (KELVARO_TEST_HOLD_START): a FIFO says when it is there.
inline StartedProgram StartHeldAtTheFirstMoment(const std::vector<std::string>& args, const std::string& name) {
  const std::string fifo = (platform::testing::TestDir() / (name + ".fifo")).string();
  ::unlink(fifo.c_str());
  EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << fifo;
  // Open before the start opens it, so that the start finds a reader.
  const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  EXPECT_GE(fd, 0) << fifo;
  StartedProgram p = StartProgram(args, name, {std::string("KELVARO_TEST_HOLD_START=") + fifo});
  bool up = false;
  for (int looks = 0; looks < 600 && !up && !p.Ended(); ++looks) {
    pollfd in{fd, POLLIN, 0};
    up = ::poll(&in, 1, 100) == 1 && (in.revents & POLLIN);
  }
  ::close(fd);
  EXPECT_TRUE(up) << "the start did not say it was held";
  return p;
}

// A signal at the start's first moment, long before the program's own
// catcher is in: a run answers it as one before any table, with nothing
// changed; a command that is not a run is ended by it, as by the signal's
// default action.
inline void CheckSignalsAtTheStartsFirstMoment(const ProgramDatabase& run) {
  ASSERT_EQ(RunProgram(run.Args("/GETALL")).status, 0);
  auto db = run.Open();
  SetBack(*db);
  const HeldTables before = Held(*db);
  struct Case {
    int signal;
    const char* command;
    int status;    // -1: ended by the signal
  };
  const Case cases[] = {{SIGINT, "/GETALL", 130},          {SIGTERM, "/REFRESHDATABASE", 130},
                        {SIGHUP, "/GETALL", 129},          {SIGHUP, "/REFRESHDATABASE", 129},
                        {SIGTERM, "/CREATEDATABASE", -1},  {SIGHUP, "/CREATEDATABASE", -1}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " signalled " + strsignal(c.signal));
    StartedProgram p = StartHeldAtTheFirstMoment(run.Args(c.command), "first-moment" + platform::IntToText(++n));
    p.Signal(c.signal);
    const ProcResult r = p.End();
    if (c.status < 0) {
      EXPECT_EQ(r.signal, c.signal) << r.out << r.err;
    } else {
      EXPECT_EQ(r.signal, 0) << "ended by the signal's default action";
      EXPECT_EQ(r.status, c.status) << r.err;
      EXPECT_NE(r.err.find(std::string(c.command) + " was interrupted (SIG"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(" before it began any table. Nothing was changed"), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "");
    }
    const HeldTables after = Held(*db);
    for (const auto& [name, was] : before) {
      EXPECT_EQ(after.at(name).history, was.history) << name;
      EXPECT_EQ(after.at(name).rows, was.rows) << name;
    }
  }
}

// Moments drawn at random over the length of a whole run.
inline void CheckInterruptsAtRandomMoments(const std::string& company, const ProgramDatabase& run, int runs) {
  ASSERT_EQ(RunProgram(run.Args("/GETALL")).status, 0);
  std::mt19937 random(std::random_device{}());
  for (bool refresh : {false, true}) {
    const auto args = run.Args(refresh ? "/REFRESHDATABASE" : "/GETALL");
    const auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(RunProgram(args).status, 0);
    const auto length = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began);
    for (int i = 0; i < runs; ++i) {
      const auto wait = std::chrono::microseconds(std::uniform_int_distribution<long>(0, long(length.count()))(random));
      SCOPED_TRACE(std::string(refresh ? "a refresh" : "a populate") + " signalled after " +
                   platform::IntToText(std::int64_t(wait.count())) + " us");
      auto db = run.Open();
      SetBack(*db);
      const HeldTables before = Held(*db);
      StartedProgram p = StartProgram(args, "random" + platform::IntToText(i) + (refresh ? "r" : "p"));
      while (!p.Catches() && !p.Ended()) std::this_thread::sleep_for(std::chrono::microseconds(200));
      std::this_thread::sleep_for(wait);
      const int sig = std::array{SIGTERM, SIGINT, SIGHUP}[std::size_t(i) % 3];
      p.Signal(sig);
      ExpectReportIsTheDatabase(company, *db, before, p.End(), refresh, sig);
    }
  }
}

}  // namespace dunmere_rt::testing
