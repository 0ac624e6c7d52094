#pragma once
// A sync database moved to another company file: loaded from one, then
// refreshed naming another, whose records were given TxnIDs the first gave
// records of other types sharing their detail tables. QuickBooks gives an ID
// once in a company file, never across two: the first company's received
// payment MOVED-1 is a card bill payment in the second, its card bill
// payment MOVED-2 a received payment there (their applied-to rows share one
// table, whichever of the two the refresh reloads first), and its check
// MOVED-3 a bill (their item lines share another). Each generated company
// gives IDs of its own, so only these records meet.
//
// SharedIdsScenario (below) moves a database between two generated companies
// told to share their IDs, the second larger: its customers carry the
// first's vendors', employee's and other name's ListIDs, its transactions
// the first's TxnIDs in other tables.
#include <signal.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "dunmere_rt/cmdline/tests/FaultPlan.h"
#include "dunmere_rt/cmdline/tests/InterruptionCases.h"
#include "dunmere_rt/cmdline/tests/ScenarioTest.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"
#include "platform/testing/TestEnv.h"
#include "qbsim/QbSim.h"

namespace dunmere_rt::testing {

struct OtherCompanyScenario {
  std::string company, other;

  static std::string Answer(const std::string& type, const std::string& records) {
    return "<QBXML><QBXMLMsgsRs><" + type + "QueryRs statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"OK\">" +
           records + "</" + type + "QueryRs></QBXMLMsgsRs></QBXML>";
  }
  static std::string Applied(const std::string& to, const std::string& type, const std::string& amount) {
    return "<AppliedToTxnRet><TxnID>" + to + "</TxnID><TxnType>" + type + "</TxnType><Amount>" + amount +
           "</Amount></AppliedToTxnRet>";
  }
  static std::string ReceivePayment(const std::string& id) {
    return Answer("ReceivePayment", "<ReceivePaymentRet><TxnID>" + id + "</TxnID><EditSequence>1</EditSequence>"
                                    "<CustomerRef><FullName>Moved Customer</FullName></CustomerRef><TxnDate>2023-11-01"
                                    "</TxnDate><TotalAmount>30.00</TotalAmount>" +
                                        Applied(id + "-INV1", "Invoice", "10.00") +
                                        Applied(id + "-INV2", "Invoice", "20.00") + "</ReceivePaymentRet>");
  }
  static std::string CardBillPayment(const std::string& id) {
    return Answer("BillPaymentCreditCard",
                  "<BillPaymentCreditCardRet><TxnID>" + id + "</TxnID><EditSequence>1</EditSequence><PayeeEntityRef>"
                  "<FullName>Moved Vendor</FullName></PayeeEntityRef><TxnDate>2023-11-02</TxnDate><CreditCardAccountRef>"
                  "<FullName>Moved Card</FullName></CreditCardAccountRef><Amount>7.00</Amount>" +
                      Applied(id + "-BILL", "Bill", "7.00") + "</BillPaymentCreditCardRet>");
  }
  static std::string ItemLine(const std::string& id, const std::string& amount) {
    return "<ItemLineRet><TxnLineID>" + id + "</TxnLineID><ItemRef><FullName>Moved Item</FullName></ItemRef><Amount>" +
           amount + "</Amount></ItemLineRet>";
  }

  void Build() {
    other = (platform::testing::TestDir() / "other.qbw").string();
    QbSim::GenerateOptions o;
    o.scale = 10;
    o.seed = 2;
    QbSim::Generate(other, {}, o);
    QbSim::ImportResponse(company, ReceivePayment("MOVED-1"));
    QbSim::ImportResponse(company, CardBillPayment("MOVED-2"));
    QbSim::ImportResponse(company, Answer("Check", "<CheckRet><TxnID>MOVED-3</TxnID><EditSequence>1</EditSequence>"
                                                   "<AccountRef><FullName>Moved Bank</FullName></AccountRef><TxnDate>"
                                                   "2023-11-03</TxnDate><Amount>4.00</Amount>" +
                                                       ItemLine("MOVED-3-1", "4.00") + "</CheckRet>"));
    QbSim::ImportResponse(other, CardBillPayment("MOVED-1"));
    QbSim::ImportResponse(other, ReceivePayment("MOVED-2"));
    QbSim::ImportResponse(other, Answer("Bill", "<BillRet><TxnID>MOVED-3</TxnID><EditSequence>1</EditSequence>"
                                                "<VendorRef><FullName>Moved Vendor</FullName></VendorRef><TxnDate>"
                                                "2023-11-03</TxnDate><AmountDue>5.00</AmountDue>" +
                                                    ItemLine("MOVED-3-1", "2.00") + ItemLine("MOVED-3-2", "3.00") +
                                                    "</BillRet>"));
  }

  static std::vector<std::string> Naming(std::vector<std::string> args, const std::string& file) {
    args.insert(args.end(), {"/QBWFILE", file});
    return args;
  }
  static long Rows(platform::ado::Connection& db, const std::string& table) {
    auto rs = platform::ado::Recordset::Create();
    rs->Open("SELECT COUNT(*) FROM " + table, db.shared_from_this());
    return rs->Fields().Item(0L).Value().ToLong();
  }

  void Check(const ProgramDatabase& db) {
    ProcResult r = RunProgram(Naming(db.Args("/GETALL"), company));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_EQ(StrictDifferences(company, *db.Open()), "") << "after the populate";
    ChooseRefreshTables(TablesListed(r.out));

    // The refresh naming the other file reloads every table from it, and a
    // later refresh keeps it so.
    for (const char* when : {"after the refresh naming the other file", "after a later refresh"}) {
      r = RunProgram(Naming(db.Args("/REFRESHDATABASE"), other));
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      EXPECT_EQ(StrictDifferences(other, *db.Open()), "") << when;
    }

    // The bill payments alone loaded from the first file again: the received
    // payments, still the other file's, are emptied (their next refresh loads
    // them whole) rather than kept beside them; a refresh naming the first
    // file brings back every row of it.
    r = RunProgram(Naming(db.TableArgs(false, "BillPayment"), company));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(Rows(*db.Open(), "receivepayment"), 0);
    r = RunProgram(Naming(db.Args("/REFRESHDATABASE"), company));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(StrictDifferences(company, *db.Open()), "") << "after the refresh naming the first file again";
  }
};

struct SharedIdsScenario {
  std::string company, first, second;

  void Build() {
    first = (platform::testing::TestDir() / "first.qbw").string();
    second = (platform::testing::TestDir() / "second.qbw").string();
    QbSim::GenerateOptions o;
    o.idSeconds = 0;  // the same for both: their IDs meet
    o.scale = 10;
    QbSim::Generate(first, {}, o);
    o.scale = 60;
    QbSim::Generate(second, {}, o);
    // A customer of both IDs under another name in the second.
    SendToCompany(second, CompanyModRequest(second, "Customer", "Plumbing Anders 1", "<Name>Plumbing Anew 1</Name>"));
  }

  static std::vector<std::string> Naming(std::vector<std::string> args, const std::string& file) {
    return OtherCompanyScenario::Naming(std::move(args), file);
  }
  // The line of a table in a run's output ("" when none).
  static std::string LineOf(const std::string& out, const std::string& table) {
    const std::string start = table + "\t";
    for (std::size_t at = 0; at < out.size();) {
      std::size_t end = out.find('\n', at);
      if (end == std::string::npos) end = out.size();
      if (out.compare(at, start.size(), start) == 0) return out.substr(at, end - at);
      at = end + 1;
    }
    return {};
  }
  // The record tables a whole populate loads (lower case).
  std::set<std::string> recordTables;
  // The tables the customers of the second file meet by their ListIDs in a
  // database loaded from the first.
  static constexpr const char* kMet[] = {"employee", "othername", "vendor"};

  // What the database holds of each table (lower case): its rows, and its
  // history row as stored ("" for none), read from the history table itself.
  static HeldTables Tables(platform::ado::Connection& db) {
    HeldTables out = Held(db);
    std::map<std::string, std::string> history;
    auto rs = platform::ado::Recordset::Create();
    rs->Open("SELECT TableName, ModifiedDate, QBWFile FROM history", db.shared_from_this());
    for (; !rs->Eof(); rs->MoveNext())
      history[platform::ToLower(rs->Fields().Item(0L).Value().ToString())] =
          rs->Fields().Item(1L).Value().ToString() + " " + rs->Fields().Item(2L).Value().ToString();
    for (auto& [table, held] : out) held.history = history.count(table) ? history[table] : std::string();
    out["billpayment"].history = history["billpaymentcheck"] + "|" + history["billpaymentcreditcard"];
    return out;
  }

  // The database loaded from the first file, every history row's date set
  // back to 2001 (a load since moves it); what it holds of each table.
  HeldTables LoadFirst(const ProgramDatabase& db) {
    ProcResult r = RunProgram(Naming(db.Args("/GETALL"), first));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    ChooseRefreshTables(TablesListed(r.out));
    recordTables.clear();
    for (const auto& t : TablesListed(r.out)) recordTables.insert(platform::ToLower(t));
    recordTables.insert({"billpaymentcheck", "billpaymentcreditcard"});
    auto c = db.Open();
    EXPECT_EQ(StrictDifferences(first, *c), "") << "after the populate naming the first file";
    c->Execute("UPDATE history SET ModifiedDate = ?",
               {platform::Variant(platform::OleDate::FromParts(2001, 1, 1, 0, 0, 0))});
    return Tables(*c);
  }

  // A load of the customers alone from the second file, and a refresh of
  // them naming it (loaded again in full: their history names the first):
  // the tables of the first file its customers meet by their IDs are
  // emptied with their history rows, and the customers' line names them;
  // every other table stays as the first file has it. A refresh naming the
  // first file then gives back every row of it.
  void CheckOneTable(const ProgramDatabase& db) {
    for (bool refresh : {false, true}) {
      SCOPED_TRACE(refresh ? "a refresh of the customers naming the second file"
                           : "a load of the customers naming the second file");
      const HeldTables before = LoadFirst(db);
      ProcResult r = RunProgram(Naming(db.TableArgs(refresh, "Customer"), second));
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      const std::string line = LineOf(r.out, "Customer");
      EXPECT_EQ(line.rfind(refresh ? "Customer\tRefreshed\tloaded again in full: " : "Customer\tPopulated\temptied ", 0),
                0u)
          << r.out;
      EXPECT_NE(line.find("emptied Employee, Othername, Vendor: they held another company file's records"),
                std::string::npos)
          << r.out;
      if (refresh) {
        EXPECT_NE(r.err.find("(1 of them loaded again in full"), std::string::npos) << r.err;
      }
      const HeldTables after = Tables(*db.Open());
      for (const char* t : kMet) {
        SCOPED_TRACE(t);
        EXPECT_GT(before.at(t).rows, 0);
        EXPECT_EQ(after.at(t).rows, 0);
        EXPECT_EQ(after.at(t).history, "") << "emptied, it keeps no history row";
      }
      // Every other table is the first file's, value for value, history row
      // and names included: the second's customer that has a first-file
      // customer's ID under another name renamed nothing naming the first's.
      roworacle::Options o;
      o.skip = {"companyactivity", "preferences", "customer", "earningsdetail", "employeepayrollinfodetail",
                "sickhoursdetail", "vacationhoursdetail"};
      o.skip.insert(std::begin(kMet), std::end(kMet));
      for (const auto& t : recordTables)
        if (!o.skip.count(t)) {
          o.loaded.insert(t);
          EXPECT_EQ(after.at(t).history, before.at(t).history) << t;
        }
      const std::string dump = QbSim::Dump(first);
      auto c = db.Open();
      EXPECT_EQ(Lines(roworacle::Compare(roworacle::FromDump(dump), *c, o)) +
                    Lines(roworacle::CompareValues(roworacle::ValuesFromDump(dump), *c, o)) +
                    Lines(roworacle::CompareNames(roworacle::NamesFromDump(dump), *c, o)),
                "")
          << "the tables the customers' load met not";
      r = RunProgram(Naming(db.Args("/REFRESHDATABASE"), first));
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      EXPECT_EQ(StrictDifferences(first, *db.Open()), "") << "after the refresh naming the first file";
    }
  }

  // The whole database moved to the second file and back, by populates and
  // by refreshes: each run leaves every row of the file it names. The first
  // has no record of some tables the second fills (time tracking, bill
  // payments): a load that finds none there empties the second's rows
  // rather than keep them under their history row, which a refresh would
  // take for the first's and keep for good.
  void CheckWholeMoves(const ProgramDatabase& db) {
    for (const char* command : {"/GETALL", "/REFRESHDATABASE"}) {
      SCOPED_TRACE(command);
      LoadFirst(db);
      ProcResult r = RunProgram(Naming(db.Args(command), second));
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      EXPECT_EQ(StrictDifferences(second, *db.Open()), "") << "naming the second file";
      EXPECT_GT(Tables(*db.Open()).at("timetracking").rows, 0);
      r = RunProgram(Naming(db.Args(command), first));
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      EXPECT_EQ(StrictDifferences(first, *db.Open()), "") << "naming the first file again";
      EXPECT_EQ(Tables(*db.Open()).at("timetracking").rows, 0);
    }
  }

  // The items loaded from a company of one service item: the load writes
  // the index and that item's table, and empties every other item table of
  // the first file's records (this file has none of their types), told on
  // its line; a refresh of the items then writes each item table's history
  // row as this file's, which is true of each, also after one item table
  // was loaded alone from the first file. A refresh naming the first file
  // gives back every row of it.
  void CheckItemsOfASmallCompany(const ProgramDatabase& db) {
    const std::string small = (platform::testing::TestDir() / "small.qbw").string();
    QbSim::CreateCompany(small, {});
    QbSim::ImportResponse(small, OtherCompanyScenario::Answer(
                                     "ItemService", "<ItemServiceRet><ListID>90000001-1111111111</ListID>"
                                                    "<EditSequence>1</EditSequence><Name>Only Service</Name>"
                                                    "<FullName>Only Service</FullName><IsActive>true</IsActive>"
                                                    "<Sublevel>0</Sublevel></ItemServiceRet>"));
    LoadFirst(db);
    roworacle::Options o;
    o.loaded = {"items"};
    for (const Pavimo60::RecordType* t : Pavimo60::ChildrenOf(*Pavimo60::FindRecordType(std::string_view("Items"))))
      o.loaded.insert(platform::ToLower(t->tableName));
    ASSERT_GT(o.loaded.size(), 5u);
    for (int step = 0; step < 3; ++step) {
      const bool refresh = step > 0;
      SCOPED_TRACE(step == 0 ? "a load of the items" : step == 1 ? "a refresh of the items"
                                                                : "a refresh after the fixed assets came from the first");
      if (step == 2) {
        ProcResult r = RunProgram(Naming(db.TableArgs(false, "ItemFixedAsset"), first));
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        ASSERT_GT(Tables(*db.Open()).at("itemfixedasset").rows, 0);
      }
      ProcResult r = RunProgram(Naming(db.TableArgs(refresh, "Items"), small));
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      if (!refresh) {
        EXPECT_NE(LineOf(r.out, "Items").find("emptied Itemdiscount, Itemfixedasset, Itemgroup, Iteminventory"),
                  std::string::npos)
            << r.out;
      }
      auto c = db.Open();
      EXPECT_EQ(Lines(roworacle::Compare(roworacle::FromCompany(small), *c, o)), "");
      for (const auto& t : o.loaded) {
        const HeldTable held = Tables(*c).at(t);
        EXPECT_TRUE(held.history.empty() || held.history.ends_with(" " + small)) << t << ": " << held.history;
      }
    }
    ProcResult r = RunProgram(Naming(db.Args("/REFRESHDATABASE"), first));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(StrictDifferences(first, *db.Open()), "") << "after the refresh naming the first file";
  }

  // Ctrl-C in such a load. In the customers' own load, before its commit,
  // nothing was emptied: the report says so and the database is the first
  // file's. In a whole populate naming the second file, at the invoices'
  // first request: the tables the committed loads before emptied are told
  // emptied (the invoices, the run's table then, included), on their lines
  // and in the sentence, with the database holding them empty and without
  // history rows; the run the words advise (the populate again) leaves the
  // second file's rows, and a refresh naming the first file its rows.
  void CheckInterrupted(const ProgramDatabase& db) {
    {
      SCOPED_TRACE("in the customers' load");
      LoadFirst(db);
      const auto args = Naming(db.TableArgs(false, "Customer"), second);
      const int at = PlanPauseAt(second, args, "CustomerQueryRq", 1, 120000);
      ASSERT_GT(at, 0);
      LoadFirst(db);  // the counting run loaded the customers
      StartedProgram p = StartProgram(args, "customers");
      AwaitRequest(second, at, [&] { return p.Ended(); });
      ASSERT_FALSE(p.Ended());
      p.Signal(SIGINT);
      ProcResult r = p.End();
      QbSim::ClearFaultPlan(second);
      EXPECT_EQ(r.status, 130) << r.out << r.err;
      EXPECT_EQ(LineOf(r.out, "Customer"), "Customer\tinterrupted") << r.out;
      EXPECT_EQ(r.err.find("emptied"), std::string::npos) << r.err;
      EXPECT_EQ(StrictDifferences(first, *db.Open()), "") << "the load's emptying went with its rollback";
    }
    SCOPED_TRACE("in a whole populate");
    LoadFirst(db);
    const auto args = Naming(db.Args("/GETALL"), second);
    const int at = PlanPauseAt(second, args, "InvoiceQueryRq", 1, 120000);
    ASSERT_GT(at, 0);
    const HeldTables before = LoadFirst(db);
    StartedProgram p = StartProgram(args, "populate");
    AwaitRequest(second, at, [&] { return p.Ended(); });
    ASSERT_FALSE(p.Ended());
    p.Signal(SIGINT);
    ProcResult r = p.End();
    QbSim::ClearFaultPlan(second);
    EXPECT_EQ(r.status, 130) << r.out << r.err;
    EXPECT_EQ(r.signal, 0);

    const HeldTables after = Tables(*db.Open());
    std::set<std::string> emptied;
    for (const auto& [table, held] : after)
      if (held.rows == 0 && held.history.empty() && before.at(table).rows > 0 && !before.at(table).history.empty())
        emptied.insert(table);
    // The customers met these, Bill's lines the invoices'; those later in the
    // run than the invoices are still empty.
    for (const char* t : {"vendor", "othername", "invoice"}) EXPECT_TRUE(emptied.count(t)) << t;
    for (const auto& l : ReportLines(r.out)) {
      SCOPED_TRACE(l.table + "\t" + l.status + "\t" + l.reason);
      const std::string name = platform::ToLower(l.table);
      const bool toldEmptied = l.reason.find("emptied by an earlier table's load") != std::string::npos;
      EXPECT_EQ(toldEmptied, emptied.count(name) > 0);
      if (toldEmptied) {
        EXPECT_EQ(l.status, name == "invoice" ? "interrupted" : "not run");
        EXPECT_NE(r.err.find(l.table), std::string::npos) << r.err;
      } else if (l.status == "Populated") {
        // A populate of a table the company has no record of stores no history.
        if (after.at(name).rows != 0) {
          EXPECT_NE(after.at(name).history, before.at(name).history);
        }
      } else if (l.status != "SKIPPED") {
        EXPECT_EQ(l.status, "not run");
        EXPECT_EQ(after.at(name).rows, before.at(name).rows);
        EXPECT_EQ(after.at(name).history, before.at(name).history);
      }
      // The line of a table whose load emptied others names those still
      // empty alone: a table loaded again later in the run is told no more.
      if (l.status == "Populated" && l.reason.starts_with("emptied ")) {
        const std::string list = l.reason.substr(8, l.reason.find(": ") - 8);
        for (std::size_t from = 0; from <= list.size();) {
          std::size_t end = list.find(", ", from);
          if (end == std::string::npos) end = list.size();
          EXPECT_TRUE(emptied.count(platform::ToLower(list.substr(from, end - from)))) << list.substr(from, end - from);
          from = end + 2;
        }
      }
    }
    EXPECT_NE(r.err.find("emptied by the load of a table that was completed"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Table interrupted: Invoice"), std::string::npos) << "not rolled back: " << r.err;

    r = RunProgram(args);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(StrictDifferences(second, *db.Open()), "") << "after the populate again";
    r = RunProgram(Naming(db.Args("/REFRESHDATABASE"), first));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(StrictDifferences(first, *db.Open()), "") << "after the refresh naming the first file";
  }
};

}  // namespace dunmere_rt::testing
