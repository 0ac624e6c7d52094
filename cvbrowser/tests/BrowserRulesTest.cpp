// The browser's rules apart from its windows: the command line, the recent
// databases, the quoting of table names, the shortcut targets and where
// they lead, the Access file check, and adding a database to a
// configuration the engine changed meanwhile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Corvalt/CvConfig.h"
#include "Corvalt/CvDatabase.h"
#include "Corvalt/CvTask.h"
#include "PavimoDB60/QBTable.h"
#include "cvbrowser/AddDatabase.h"
#include "cvbrowser/CommandLine.h"
#include "cvbrowser/Globals.h"
#include "cvbrowser/RecentDatabases.h"
#include "platform/runtime/ComponentError.h"
#include "platform/testing/RunProcess.h"
#include "platform/testing/TestEnv.h"

namespace cvbrowser {
namespace {

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(CommandLine, TheSwitchAndItsConnectionString) {
  struct Case {
    std::vector<std::string> args;
    CommandLine::Kind kind;
    std::string connection;
  } cases[] = {
      {{}, CommandLine::None, ""},
      {{"/CONNECT", "Provider=x;Data Source=a b.mdb"}, CommandLine::Connect, "Provider=x;Data Source=a b.mdb"},
      {{"/connect", "DSN=x"}, CommandLine::Connect, "DSN=x"},         // the switch in any case
      {{"/CONNECT", " DSN=x"}, CommandLine::Connect, " DSN=x"},       // two blanks leave one
      {{"/CONNECT"}, CommandLine::Invalid, ""},                        // no blank behind it
      {{"/CONNECTDSN=x"}, CommandLine::Invalid, ""},                   // the string right behind it
      {{"DSN=x"}, CommandLine::Invalid, ""},
      {{"/CONNECT", "-"}, CommandLine::Connect, "DSN=piped;PWD=s3cret"},  // read from standard input
  };
  for (const auto& c : cases) {
    std::istringstream in("DSN=piped;PWD=s3cret\r\nnot read\n");
    CommandLine cl = ParseCommandLine(RebuildCommandLine(c.args), in);
    const std::string shown = RebuildCommandLine(c.args);
    EXPECT_EQ(cl.kind, c.kind) << shown;
    EXPECT_EQ(cl.connection, c.connection) << shown;
  }
  // Nothing on standard input is no connection string.
  std::istringstream empty;
  EXPECT_EQ(ParseCommandLine("/CONNECT -", empty).kind, CommandLine::Invalid);
}

#ifdef CVBROWSER_PROGRAM
// The usage is printed, without a window and so without a display.
TEST(CommandLine, HelpPrintsTheUsageAndEnds) {
  for (const char* word : {"/HELP", "/help", "--help"}) {
    auto r = platform::testing::RunProcess(CVBROWSER_PROGRAM, {word},
                                           std::vector<std::string>{"QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(r.status, 0) << word << r.err;
    EXPECT_EQ(r.out, UsageText()) << word;
  }
  EXPECT_NE(UsageText().find("CvBrowser /CONNECT -"), std::string::npos);
  EXPECT_FALSE(AsksForHelp({"/HELP", "x"}));
}
#endif

TEST(RecentDatabases, OrderLimitAndFile) {
  const auto file = platform::testing::TestDir() / "Kelvaro" / "RecentDBS.ini";
  auto list = [&](std::initializer_list<const char*> names) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (auto n : names) out << n << "\r\n";
    out.close();
    RecentDatabases r(file.string());
    r.Load();
    return r;
  };
  using V = std::vector<std::string>;
  auto r = list({"A", "B", "C", "D"});
  r.Add("B");
  EXPECT_EQ(r.Names(), (V{"B", "A", "C", "D"}));
  r = list({"A", "B", "C", "D"});
  r.Add("E");
  EXPECT_EQ(r.Names(), (V{"B", "C", "D", "E"}));
  EXPECT_EQ(ReadFile(file), "B\r\nC\r\nD\r\nE\r\n");
  // Five names written by hand: a new one drops only the first.
  r = list({"A", "B", "C", "D", "E"});
  r.Add("F");
  EXPECT_EQ(r.Names(), (V{"B", "C", "D", "E", "F"}));
  r.Add("D");
  EXPECT_EQ(r.Names(), (V{"D", "B", "C", "E", "F"}));
  // Letter case makes another name.
  r = list({"Books"});
  r.Add("books");
  EXPECT_EQ(r.Names(), (V{"Books", "books"}));
  EXPECT_TRUE(r.Remove("Books"));
  EXPECT_FALSE(r.Remove("Books"));
  EXPECT_EQ(ReadFile(file), "books\r\n");
  // The 8-bit code page on disk.
  r.Add("Caf\xC3\xA9");
  EXPECT_EQ(ReadFile(file), "books\r\nCaf\xE9\r\n");
  RecentDatabases again(file.string());
  again.Load();
  EXPECT_EQ(again.Names(), (V{"books", "Caf\xC3\xA9"}));
  // A missing file (and folder) is an empty list, and the first Add makes both.
  RecentDatabases fresh((platform::testing::TestDir() / "none" / "RecentDBS.ini").string());
  fresh.Load();
  EXPECT_TRUE(fresh.Names().empty());
  fresh.Add("X");
  EXPECT_EQ(ReadFile(fresh.Path()), "X\r\n");
  EXPECT_EQ(RecentDatabases::DefaultPath(),
            (platform::testing::TestDir() / "appdata" / "Kelvaro" / "RecentDBS.ini").string());
}

TEST(QuoteReservedName, PerKind) {
  struct Case {
    const char* name;
    std::int32_t type;
    const char* quoted;
  } cases[] = {
      {"check", 0, "[check]"},           {"currency", 1, "[currency]"},   {"transaction", 3, "[transaction]"},
      {"check", 2, "`check`"},           {"currency", 2, "`currency`"},   {"transaction", 2, "`transaction`"},
      {"Check", 2, "Check"},             {"customer", 4, "\"customer\""}, {"check", 4, "\"check\""},
      {"invoice", 0, "invoice"},         {"invoice", 2, "invoice"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteReservedName(c.name, c.type), c.quoted) << c.name << " " << c.type;
  EXPECT_EQ(SelectWhereQuery("check", "IDKEY", 0), "SELECT * FROM [check] WHERE IDKEY = ?");
  // The kind of a connection string handed over.
  EXPECT_EQ(DbTypeOfConnectionString("DRIVER={mysql ODBC 5.1 Driver};SERVER=h"), 2);
  EXPECT_EQ(DbTypeOfConnectionString("DRIVER={MariaDB Unicode};SERVER=h;PWD=x"), 2);
  EXPECT_EQ(DbTypeOfConnectionString("Provider=oraoledb.oracle;dbq=x"), 4);
  EXPECT_EQ(DbTypeOfConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb"), 0);
  EXPECT_EQ(DbTypeOfConnectionString("Provider=sqloledb;Data Source=h"), 0);
}

TEST(Targets, WhereAViewEntryGoes) {
  auto catalogue = PavimoDB60::LoadTableCatalogue();
  struct Case {
    const char* target;
    const char* table;
  } cases[] = {
      {"Parent", ""},   {"APAccount", "account"}, {"Item", "items"},   {"PayeeEntity", "entity"},
      {"Customer", "customer"}, {"SalesRep", "salesrep"},           {"Invoice", "invoice"},
      {"BillPaymentCheck", "billpaymentcheck"},
  };
  for (const auto& c : cases) EXPECT_EQ(TargetTable(*catalogue, c.target), c.table) << c.target;
  // A child table is found below its parent.
  EXPECT_EQ(FindCatalogueTableName(*catalogue, "Invoice Line Detail"), "invoicelinedetail");
  EXPECT_EQ(FindCatalogueTableName(*catalogue, "invoice"), "");
  // Every type the transactions pane offers is in the catalogue.
  for (const char* entity : {"customer", "vendor"})
    for (const auto& key : TxnTypeKeys(entity)) EXPECT_TRUE(catalogue->ItemExists(platform::Variant(key))) << key;
  EXPECT_EQ(EntityColumn("billpaymentcheck"), "PayeeEntityRef_ListID");
  EXPECT_EQ(EntityColumn("itemreceipt"), "VendorRef_ListID");
  EXPECT_EQ(EntityColumn("charge"), "CustomerRef_ListID");
}

TEST(Targets, WhatARowOffers) {
  using T = std::vector<Target>;
  GridRow invoice{{"TxnID", "CustomerRef_ListID", "CustomerRef_FullName", "ClassRef_ListID", "ARAccountRef_ListID",
                   "ParentRef_ListID"},
                  {"T1", "C1", "Ann", "", "A9", "P1"}};
  EXPECT_EQ(TableRowTargets("invoice", invoice), (T{{"Customer", "C1"}, {"ARAccount", "A9"}, {"Parent", "P1"}}));
  EXPECT_EQ(TableRowTargets("Items", GridRow{{"ListID", "FullName", "TableName"}, {"I1", "Nuts", "itemservice"}}),
            (T{{"itemservice", "I1"}}));
  EXPECT_EQ(TableRowTargets("transaction", GridRow{{"TxnType", "x", "TxnID"}, {"Invoice", "1", "T7"}}),
            (T{{"Invoice", "T7"}}));
  EXPECT_TRUE(TableRowTargets("invoice", GridRow{{"TxnID", "CustomerRef_ListID"}, {"T1", ""}}).empty());
  // Transactions: the row itself first; the customer's own column is not offered.
  EXPECT_EQ(TxnRowTargets("Invoice", invoice), (T{{"Invoice", "T1"}, {"ARAccount", "A9"}, {"Parent", "P1"}}));
  // Child rows: item lines offer their item, expense lines nothing at all.
  T out;
  EXPECT_TRUE(ChildRowTargets("invoicelinedetail", GridRow{{"TxnLineID", "ItemRef_ListID"}, {"L1", "I4"}}, out));
  EXPECT_EQ(out, (T{{"Item", "I4"}}));
  EXPECT_TRUE(ChildRowTargets("invoicelinedetail", GridRow{{"TxnLineID", "ItemRef_ListID"}, {"L1", ""}}, out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(ChildRowTargets("txnexpenselinedetail", GridRow{{"AccountRef_ListID"}, {"A1"}}, out));
  EXPECT_TRUE(ChildRowTargets("linkedtxndetail", GridRow{{"IDKEY", "TxnID", "TxnType"}, {"T1", "T2", "Bill"}}, out));
  EXPECT_EQ(out, (T{{"Bill", "T2"}}));
}

TEST(AddDatabase, FileCheckComparesTheNameAsWritten) {
  const auto dir = platform::testing::MakeTempDir("files");
  std::ofstream((dir / "Books.mdb").string()) << "x";
  EXPECT_EQ(CheckAccessFile((dir / "Books.mdb").string()), FileCheck::Found);
  EXPECT_EQ(CheckAccessFile((dir / "books.MDB").string()), FileCheck::NotFound);
  EXPECT_EQ(CheckAccessFile((dir / "none" / "Books.mdb").string()), FileCheck::NotFound);
  EXPECT_EQ(CheckAccessFile(""), FileCheck::Empty);
}

TEST(AddDatabase, KeepsWhatTheEngineSavedMeanwhileAndRefusesABrokenFile) {
  // The browser read the configuration at its start...
  auto browser = Corvalt::CvConfig::Create();
  ASSERT_EQ(browser->Load(), 0);
  // ...then the engine saved a task and a database of its own.
  auto engine = Corvalt::CvConfig::Create();
  engine->Update([](Corvalt::CvConfig& c) {
    c.Tasks()->Add("Nightly refresh");
    auto db = c.Databases()->Add("Engine's");
    db->SetDBTypeNumber(Corvalt::cvDBTypeAccess);
    db->SetDBName("/data/e.mdb");
  });
  auto added = Corvalt::CvDatabase::Create();
  added->SetName("Books");
  added->SetDBTypeNumber(Corvalt::cvDBTypeMySQL);
  added->SetDBServer("db.example");
  added->SetDBPassword("s3cret-pass");
  AddDatabaseToConfiguration(*browser, added);

  auto reread = Corvalt::CvConfig::Create();
  ASSERT_EQ(reread->Load(), 0);
  EXPECT_TRUE(reread->Tasks()->ItemExists("Nightly refresh"));
  EXPECT_TRUE(reread->Databases()->ItemExists("Engine's"));
  ASSERT_TRUE(reread->Databases()->ItemExists("Books"));
  EXPECT_EQ(reread->Databases()->Item("Books")->DBPassword(), "s3cret-pass");
  EXPECT_EQ(ReadFile(browser->ConfigPath()).find("s3cret-pass"), std::string::npos);
  EXPECT_TRUE(browser->Tasks()->ItemExists("Nightly refresh"));  // the browser now holds the file's state

  // A name another program took meanwhile, or a file that cannot be read:
  // an error, and the file stays as it was.
  const std::string before = ReadFile(browser->ConfigPath());
  auto twin = Corvalt::CvDatabase::Create();
  twin->SetName("books");
  twin->SetDBTypeNumber(Corvalt::cvDBTypeAccess);
  EXPECT_THROW(AddDatabaseToConfiguration(*browser, twin), platform::ComponentError);
  EXPECT_EQ(ReadFile(browser->ConfigPath()), before);
  {
    std::ofstream broken(browser->ConfigPath(), std::ios::binary | std::ios::trunc);
    broken << "<CorvaltConfig Version=\"1.0\"><Tasks><Task";
  }
  auto other = Corvalt::CvDatabase::Create();
  other->SetName("Other");
  other->SetDBTypeNumber(Corvalt::cvDBTypeAccess);
  EXPECT_THROW(AddDatabaseToConfiguration(*browser, other), platform::ComponentError);
  EXPECT_EQ(ReadFile(browser->ConfigPath()), "<CorvaltConfig Version=\"1.0\"><Tasks><Task");
}

}  // namespace
}  // namespace cvbrowser
