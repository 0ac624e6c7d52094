// A generated company of every record type, loaded and refreshed by the
// built program as a user's script would: every table of the catalogue the
// company holds is filled, row for row with the company's own dump (lines,
// line groups, payroll rows, applied-to and linked transactions included),
// and a refresh after changes and deletions leaves what a fresh load leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "PavimoDB60/QBTable.h"
#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"
#include "dunmere_rt/settings/RefreshTables.h"
#include "platform/shell/Folders.h"

namespace dunmere_rt::testing {
namespace {

namespace xml = platform::xml;

class GeneratedCompanyTest : public ProgramRunTest {
 protected:
  // The fixture's company replaced by one of the given scale and edition.
  void Regenerate(int scale, const std::string& product = QbSim::kFullFeaturedProduct) {
    for (auto ext : {"", "-wal", "-shm"}) std::filesystem::remove(company_ + ext);
    QbSim::HostInfo host;
    host.productName = product;
    QbSim::GenerateOptions o;
    o.scale = scale;
    QbSim::Generate(company_, host, o);
  }
  // A new database at `db`: the program creates one once per test and the
  // others are copies of it (creating the tables is most of a small load's time).
  void NewDatabase(const std::string& db) {
    const std::string empty = (platform::testing::TestDir() / "empty.mdb").string();
    if (!std::filesystem::exists(empty)) {
      ProcResult r = RunProgram({"/CREATEDATABASE", empty});
      ASSERT_EQ(r.status, 0) << r.err;
    }
    std::filesystem::copy_file(empty, db, std::filesystem::copy_options::overwrite_existing);
  }
  ProcResult Load(const std::string& db) {
    NewDatabase(db);
    ProcResult r = RunProgram({"/GETALL", db});
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    return r;
  }
  long Rows(const std::string& db, const std::string& table) {
    auto c = platform::ado::Connection::Create();
    c->Open(modGeneralInfo::GetAccessConnectString(db));
    auto rs = platform::ado::Recordset::Create();
    rs->Open("select count(*) from " + c->QuoteIdentifier(table), c);
    return long(rs->Fields().Item(0L).Value().ToLong());
  }
  std::string PavimoLog() {
    auto log = platform::shell::NativePath(platform::shell::CommonAppDataFolder() + "/Kelvaro/PavimoDB.Log");
    return ReadWholeFile(log) + ReadWholeFile(log.string() + "-old");
  }
};

}  // namespace

TEST_F(GeneratedCompanyTest, EveryCatalogueTableIsFilledRowForRowAndARefreshEqualsAFreshLoad) {
  Regenerate(60);
  auto expected = roworacle::FromCompany(company_);

  // The company holds a record of every type of the catalogue: each table
  // that is not a combination of others or made from another type's records.
  static const std::set<std::string> kDerived = {"company", "transaction", "receivepaymenttodeposit"};
  auto catalogue = PavimoDB60::LoadTableCatalogue();
  std::vector<std::string> tables;
  for (const auto& row : *catalogue) {
    if (row->SelectableVersion().Raw() <= 0) continue;  // the shared detail tables
    std::string t = platform::ToLower(row->TableName());
    if (!row->CanSelectChildren()) tables.push_back(t);
    if (row->CanSelectChildren() || kDerived.count(t)) continue;
    EXPECT_GT(expected[t].Total(), 0) << "no " << row->Name() << " in the generated company";
  }

  ProcResult r = Load(db_);
  EXPECT_EQ(r.out.find("SKIPPED"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
  for (const auto& t : tables) EXPECT_GT(Rows(db_, t), 0) << t;

  // Row for row with the company file: the records, their index rows and
  // their detail rows.
  EXPECT_EQ(Lines(CompanyDifferences(company_, db_)), "") << "after the populate";
  // The payroll rows of the employees survive the Entity load that follows
  // the Employee table in a full load.
  for (auto t : {"employeepayrollinfodetail", "earningsdetail", "sickhoursdetail", "vacationhoursdetail"})
    EXPECT_GT(expected[t].Total(), 0) << t;

  // Changes and deletions of several types, then a refresh of every table.
  auto first = [&](const std::string& type, const char* field) {
    pugi::xml_document d;
    xml::Parse(d, QbSim::Dump(company_, type));
    return xml::ChildText(d.document_element().first_child().first_child().first_child(), field);
  };
  auto del = [&](bool list, const std::string& type) {
    std::string rq = list ? "ListDel" : "TxnDel", id = first(type, list ? "ListID" : "TxnID");
    return "<" + rq + "Rq><" + rq + "Type>" + type + "</" + rq + "Type><" + (list ? "ListID>" : "TxnID>") + id +
           "</" + (list ? "ListID>" : "TxnID>") + "</" + rq + "Rq>";
  };
  auto mod = [&](const std::string& type, const std::string& idTag, const std::string& change) {
    return "<" + type + "ModRq><" + type + "Mod><" + idTag + ">" + first(type, idTag.c_str()) + "</" + idTag +
           "><EditSequence>" + first(type, "EditSequence") + "</EditSequence>" + change + "</" + type + "Mod></" +
           type + "ModRq>";
  };
  SendToCompany(company_, mod("Customer", "ListID", "<Phone>555-0199</Phone>") +
                              mod("ItemService", "ListID", "<Name>Consulting renamed</Name>") +
                              mod("Invoice", "TxnID", "<Memo>changed</Memo>") +
                              // Its linked transactions come without "Ret" in their element name.
                              mod("SalesOrder", "TxnID", "<Memo>changed</Memo>") +
                              mod("UnitOfMeasureSet", "ListID", "<Name>Lengths</Name>") + del(false, "Invoice") +
                              del(false, "Bill") + del(false, "VehicleMileage") + del(false, "TransferInventory") +
                              del(false, "ARRefundCreditCard") + del(true, "PriceLevel") + del(true, "ItemSites") +
                              "<ClassAddRq><ClassAdd><Name>Added later</Name></ClassAdd></ClassAddRq>");
  WriteRefreshTableFile(platform::shell::NativePath(RefreshTableFilePath()), TablesListed(r.out));
  r = RunProgram({"/REFRESHDATABASE", db_});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
  EXPECT_EQ(Lines(CompanyDifferences(company_, db_)), "") << "after the refresh";

  const std::string fresh = (platform::testing::TestDir() / "fresh.mdb").string();
  Load(fresh);
  auto c = platform::ado::Connection::Create();
  c->Open(modGeneralInfo::GetAccessConnectString(db_));
  c->Execute("ATTACH DATABASE ? AS fresh", {platform::Variant(fresh)});
  auto names = platform::ado::Recordset::Create();
  names->Open("select name from sqlite_master where type = 'table' and lower(name) not in "
              "('history', 'error_table', 'userconfig')", c);
  long compared = 0;
  for (; !names->Eof(); names->MoveNext()) {
    std::string t = c->QuoteIdentifier(names->Fields().Item(0L).Value().ToString());
    SCOPED_TRACE(t);
    auto differ = [&](const std::string& a, const std::string& b) {
      auto rs = platform::ado::Recordset::Create();
      rs->Open("select count(*) from (select * from " + a + t + " except select * from " + b + t + ")", c);
      return rs->Fields().Item(0L).Value().ToLong();
    };
    EXPECT_EQ(differ("main.", "fresh."), 0) << "rows only in the refreshed database";
    EXPECT_EQ(differ("fresh.", "main."), 0) << "rows only in the fresh one";
    // Sets of rows agree even where one side holds a row twice.
    auto count = [&](const std::string& a) {
      auto rs = platform::ado::Recordset::Create();
      rs->Open("select count(*) from " + a + t, c);
      return rs->Fields().Item(0L).Value().ToLong();
    };
    EXPECT_EQ(count("main."), count("fresh.")) << "rows held twice";
    ++compared;
  }
  EXPECT_GT(compared, 60);
}

// The writer drops an element that has no column and logs 3265: a clean load
// of a generated company meets none, neither a column the templates give and
// the schema lacks nor an element QuickBooks would not send.
TEST_F(GeneratedCompanyTest, ACleanLoadOfAGeneratedCompanyLogsNoItemCannotBeFound) {
  Regenerate(40);
  Load(db_);
  std::string log = PavimoLog();
  ASSERT_NE(log.find("Populate Table: "), std::string::npos) << "the library's log was written";
  EXPECT_EQ(log.find("\t3265\t"), std::string::npos) << log.substr(log.find("\t3265\t") == std::string::npos ? 0 : log.find("\t3265\t"), 300);
}

// Progress lines of one table count up: a late report from the loader's
// thread is passed over, and the second half of the bill payments counts on
// from the first instead of starting again at 1.
TEST_F(GeneratedCompanyTest, ProgressLinesOfATableNeverGoBackwards) {
  Regenerate(60);
  ProcResult r = Load(db_);
  std::map<std::string, long> last;
  std::istringstream lines(r.err);
  long seen = 0;
  for (std::string line; std::getline(lines, line);) {
    auto colon = line.find(": "), of = line.find(" of ");
    if (colon == std::string::npos || of == std::string::npos) continue;
    auto done = platform::ParseInt(line.substr(colon + 2, of - colon - 2));
    if (!done) continue;
    std::string table = line.substr(0, colon);
    EXPECT_GE(*done, last[table]) << line;
    last[table] = long(*done);
    ++seen;
  }
  EXPECT_GT(seen, 50) << r.err;
  EXPECT_GT(last["Billpayment"], Rows(db_, "billpaymentcheck")) << "both halves counted";
}

}  // namespace dunmere_rt::testing
