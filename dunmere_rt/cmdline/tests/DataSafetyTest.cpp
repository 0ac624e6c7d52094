// Faults that used to lose or expose a user's data, each pinned through the
// built program as a script runs it: a real process against the simulated
// QuickBooks and an Access-kind (SQLite) sync database.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "PavimoDB60/DatabaseLock.h"
#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/TestMounts.h"
#include "dunmere_rt/common/modMistrel.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/shell/Folders.h"

namespace dunmere_rt::testing {
namespace {

namespace fs = std::filesystem;

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A file nobody may write, not even root (the tests may run as root, who
// ignores permission bits): the immutable flag. False where the file system
// or the rights do not allow it.
bool SetImmutable(const fs::path& p, bool on) {
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

class DataSafetyTest : public ProgramRunTest {
 protected:
  long CompanyCount(const std::string& type, const std::string& element) {
    return long(Occurrences(QbSim::Dump(company_, type), "<" + element + ">"));
  }
  // Every file under `dir` that holds `text`.
  static std::vector<std::string> FilesHolding(const fs::path& dir, const std::string& text) {
    std::vector<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file() && ReadWholeFile(e.path()).find(text) != std::string::npos)
        out.push_back(e.path().string());
    return out;
  }
  // The program run as another user would run it: a KELVARO_ROOT of its own.
  ProcResult RunAsOtherUser(const std::vector<std::string>& args) {
    std::string own = std::getenv("KELVARO_ROOT");
    ::setenv("KELVARO_ROOT", platform::testing::MakeTempDir("other-user").c_str(), 1);
    ProcResult r = RunProgram(args);
    ::setenv("KELVARO_ROOT", own.c_str(), 1);
    return r;
  }
};

}  // namespace

TEST_F(DataSafetyTest, AnUnwritableErrorLogIsToldOnceAndTheRunKeepsItsOwnStatus) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);  // the first run starts the log afresh
  // The log on a full disk: every write fails with "No space left on device".
  fs::path log = platform::shell::NativePath(modMistrel::ErrorLogPath());
  fs::remove(log);
  fs::create_symlink("/dev/full", log);

  ProcResult r = RunProgram({"/GETALL", "/no/such/books.mdb"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("The specified database file /no/such/books.mdb was not found"), std::string::npos) << r.err;
  EXPECT_EQ(Occurrences(r.err, "cannot be written"), 1u) << r.err;
  EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;

  // A run that succeeds still succeeds.
  r = RunProgram({"/GETALL", db_ + ",OVERWRITE,Customer"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_GT(Count("customer"), 0);
}

// The loader's own trace on a full disk: told once, and every table loads.
TEST_F(DataSafetyTest, AnUnwritableLoaderTraceIsToldOnceAndEveryTableLoads) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  fs::path trace = platform::shell::NativePath(modRegistry::GetAppDataPath() + "/Logs/DUNLOG2.TXT");
  fs::remove(trace);
  fs::create_symlink("/dev/full", trace);
  ProcResult r = RunProgram({"/GETALL", db_});
  EXPECT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(Occurrences(r.out, "\tERROR"), 0u) << r.out;
  EXPECT_EQ(Occurrences(r.err, "DUNLOG2.TXT cannot be written (No space left on device)"), 1u) << r.err;
  EXPECT_NE(r.err.find("the loader's trace "), std::string::npos) << r.err;
  EXPECT_EQ(Count("invoice"), CompanyCount("Invoice", "InvoiceRet"));
  EXPECT_GT(Count("customer"), 0);
  EXPECT_TRUE(fs::is_symlink(trace));
}

TEST_F(DataSafetyTest, TwoRunsFromTwoRootsNeverLoadOneDatabaseAtOnce) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  ASSERT_EQ(RunProgram({"/GETALL", db_ + ",OVERWRITE,Invoice"}).status, 0);
  long invoices = Count("invoice");
  ASSERT_GT(invoices, 0);
  const std::string inUse = "is being populated or refreshed by another run";
  {
    // A run of this user holds the database.
    auto running = PavimoDB60::DatabaseLock::Acquire(db_);
    for (auto& args : std::vector<std::vector<std::string>>{{"/GETALL", db_ + ",OVERWRITE,Invoice"},
                                                            {"/REFRESHDATABASE", db_ + ",Invoice"}}) {
      SCOPED_TRACE(args[0]);
      ProcResult r = RunAsOtherUser(args);
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_NE(r.err.find("The database " + db_ + " " + inUse), std::string::npos) << r.err;
    }
    EXPECT_EQ(Count("invoice"), invoices);
  }
  // Once the first run ends the other user's run goes ahead, and every
  // invoice stands once.
  ProcResult r = RunAsOtherUser({"/GETALL", db_ + ",OVERWRITE,Invoice"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Count("invoice"), invoices);
}

// The hold follows the file, not the name a run gives it: a run that holds
// the database through one name refuses a run through any other name of it.
TEST_F(DataSafetyTest, OneDatabaseFileIsHeldWhicheverNameReachesIt) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  ASSERT_EQ(RunProgram({"/GETALL", db_ + ",OVERWRITE,Invoice"}).status, 0);
  const long invoices = Count("invoice"), lines = Count("invoicelinedetail");
  ASSERT_GT(lines, 0);
  fs::path names = platform::testing::MakeTempDir("names");
  fs::create_hard_link(db_, names / "hard.mdb");
  fs::create_symlink(db_, names / "soft.mdb");
  fs::create_directory(names / "bound");
  std::string relative = fs::relative(db_, fs::current_path()).string();
  struct Case {
    std::string held, run;
  } cases[] = {
      {db_, (names / "hard.mdb").string()},
      {(names / "hard.mdb").string(), db_},
      {db_, (names / "soft.mdb").string()},
      {relative, db_},
      {db_, relative},
  };
  const std::string inUse = "is being populated or refreshed by another run";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.held + " held, run on " + c.run);
    auto running = PavimoDB60::DatabaseLock::Acquire(c.held);
    ProcResult r = RunAsOtherUser({"/GETALL", c.run + ",OVERWRITE,Invoice"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("The database " + c.run + " " + inUse), std::string::npos) << r.err;
  }
  // The folder mounted a second time: another file system path, the same file.
  if (TestMount bind(fs::path(db_).parent_path().string(), (names / "bound").string(), nullptr, MS_BIND); bind) {
    std::string bound = (names / "bound" / fs::path(db_).filename()).string();
    auto running = PavimoDB60::DatabaseLock::Acquire(bound);
    ProcResult r = RunAsOtherUser({"/REFRESHDATABASE", db_ + ",Invoice"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(inUse), std::string::npos) << r.err;
  } else {
    std::cerr << "bind mount not permitted here; that name is not tried\n";
  }
  EXPECT_EQ(Count("invoice"), invoices);
  EXPECT_EQ(Count("invoicelinedetail"), lines);
  auto check = platform::ado::Recordset::Create();
  check->Open("PRAGMA integrity_check", Db());
  EXPECT_EQ(check->Fields().Item(0L).Value().ToString(), "ok");
  // Free again, the run through another name goes ahead.
  ProcResult r = RunAsOtherUser({"/GETALL", (names / "hard.mdb").string() + ",OVERWRITE,Invoice"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Count("invoicelinedetail"), lines);
}

TEST_F(DataSafetyTest, CardAndIdentityNumbersAreStoredByTheirLastFourDigitsOnly) {
  // A sole proprietor's tax identity number is the owner's SSN.
  const std::string card = "4111222233334444", ssn = "123-45-6789", vendorTaxId = "987-65-4321";
  auto addReceipt = [&](const std::string& ref) {
    SendToCompany(company_, "<SalesReceiptAddRq><SalesReceiptAdd><CustomerRef><ListID>" +
                                FirstId("Customer", "ListID") + "</ListID></CustomerRef><RefNumber>" + ref +
                                "</RefNumber><CreditCardTxnInfo><CreditCardTxnInputInfo><CreditCardNumber>" + card +
                                "</CreditCardNumber><ExpirationMonth>12</ExpirationMonth><ExpirationYear>2030"
                                "</ExpirationYear></CreditCardTxnInputInfo></CreditCardTxnInfo>"
                                "<SalesReceiptLineAdd><ItemRef><ListID>" +
                                FirstId("ItemService", "ListID") +
                                "</ListID></ItemRef><Amount>10.00</Amount><CreditCardTxnInfo><CreditCardTxnInputInfo>"
                                "<CreditCardNumber>" +
                                card +
                                "</CreditCardNumber><ExpirationMonth>12</ExpirationMonth><ExpirationYear>2030"
                                "</ExpirationYear></CreditCardTxnInputInfo></CreditCardTxnInfo></SalesReceiptLineAdd>"
                                "</SalesReceiptAdd></SalesReceiptAddRq>");
  };
  addReceipt("CARD-1");
  SendToCompany(company_, "<EmployeeAddRq><EmployeeAdd><FirstName>Ida</FirstName><LastName>Number</LastName><SSN>" + ssn +
                              "</SSN></EmployeeAdd></EmployeeAddRq>"
                              "<VendorAddRq><VendorAdd><Name>Sole Owner</Name><VendorTaxIdent>" + vendorTaxId +
                              "</VendorTaxIdent></VendorAdd></VendorAddRq>");
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  ProcResult r = RunProgram({"/GETALL", db_});
  ASSERT_EQ(r.status, 0) << r.err;
  // A receipt added later arrives through a refresh, the writer's other path.
  addReceipt("CARD-2");
  r = RunProgram({"/REFRESHDATABASE", db_ + ",SalesReceipt"});
  ASSERT_EQ(r.status, 0) << r.err;

  EXPECT_EQ(Count("salesreceiptlinedetail", "CreditCardTxnInfo like '%xxxxxxxxxxxx4444%'"), 2);
  EXPECT_EQ(Count("employee", "SSN = 'xxx-xx-6789'"), 1);
  EXPECT_EQ(Count("vendor", "Name = 'Sole Owner' and VendorTaxIdent = 'xxx-xx-4321'"), 1);
  // Nowhere in the database, its logs or traces.
  for (const std::string& secret : {card, ssn, vendorTaxId})
    EXPECT_EQ(FilesHolding(platform::testing::TestDir(), secret), std::vector<std::string>{company_}) << secret;
}

TEST_F(DataSafetyTest, DetailRowsOfCombinedTablesSurviveAFullGetAll) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  ProcResult r = RunProgram({"/GETALL", db_});
  ASSERT_EQ(r.status, 0) << r.err;
  // The Employee load writes the payroll rows, the later Entity load (and the
  // Items load for the item types) must leave them as they were.
  struct Case {
    const char* detailTable;
    const char* type;
    const char* element;
  } cases[] = {
      {"employeepayrollinfodetail", "Employee", "EmployeePayrollInfo"},
      {"earningsdetail", "Employee", "Earnings"},
      {"salesorpurchasedetail", "ItemService", "SalesOrPurchase"},
      {"itemgrouplinedetail", "ItemGroup", "ItemGroupLine"},
      {"iteminventoryassemblylinedetail", "ItemInventoryAssembly", "ItemInventoryAssemblyLine"},
      {"itemsalestaxgrouplinedetail", "ItemSalesTaxGroup", "ItemSalesTaxRef"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.detailTable);
    long expected = CompanyCount(c.type, c.element);
    if (std::string_view(c.type) == "ItemService")
      expected += CompanyCount("ItemNonInventory", c.element) + CompanyCount("ItemOtherCharge", c.element);
    ASSERT_GT(expected, 0) << "the generated company has none";
    EXPECT_EQ(Count(c.detailTable), expected);
  }
}

TEST_F(DataSafetyTest, ARefusedCommandLeavesEveryFileAsItWas) {
  fs::path dir = platform::testing::MakeTempDir("files");
  fs::path foreign = dir / "foreign.mdb", empty = dir / "empty.mdb", folder = dir / "folder.mdb";
  QbSim::CreateCompany(foreign.string(), host_);  // an SQLite file of another program
  std::ofstream(empty.string()).close();
  fs::create_directory(folder);
  const std::string foreignBytes = ReadWholeFile(foreign);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"/GETALL", foreign.string()}, 1, "is not the one created by"},
      {{"/REFRESHDATABASE", foreign.string()}, 1, "is not the one created by"},
      {{"/GETALL", empty.string()}, 1, "is not the one created by"},
      {{"/REFRESHDATABASE", empty.string()}, 1, "is not the one created by"},
      {{"/CREATEDATABASE", folder.string() + ",OVERWRITE"}, 1, "is a folder, not a database file, and is not replaced"},
      {{"/CREATEDATABASE", (dir / "no-such" / "books.mdb").string()}, 1,
       "The folder " + (dir / "no-such").string() + " does not exist, so the database " +
           (dir / "no-such" / "books.mdb").string() + " was not created."},
      {{"/CREATEDATABASE", (dir / "q\"uote.mdb").string()}, 2, "holds a double quote, which the command line cannot carry"},
      {{"/GETALL", (dir / "q\"uote.mdb").string()}, 2, "holds a double quote"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    ProcResult r = RunProgram(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  EXPECT_EQ(ReadWholeFile(foreign), foreignBytes);  // not even switched to another journal
  EXPECT_FALSE(fs::exists(dir / "foreign.mdb-wal"));
  EXPECT_EQ(fs::file_size(empty), 0u);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_FALSE(fs::exists(dir / "quote.mdb"));
  EXPECT_FALSE(fs::exists(dir / "q\"uote.mdb"));
  EXPECT_FALSE(fs::exists(dir / "no-such"));
}

TEST_F(DataSafetyTest, ARunThatCannotStartSaysWhyOnce) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  // The company file cannot be opened: the terminal says so, not only "not run".
  {
    std::string company = company_;
    ::setenv("QBSIM_COMPANY", (platform::testing::TestDir() / "gone.qbw").c_str(), 1);
    ProcResult r = RunProgram({"/GETALL", db_ + ",OVERWRITE,Customer"});
    ::setenv("QBSIM_COMPANY", company.c_str(), 1);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Could not open the specified QuickBooks company data file"), std::string::npos) << r.err;
  }
  // A database nobody may write: one message, and no table tried.
  if (!SetImmutable(db_, true)) GTEST_SKIP() << "this file system cannot make a file read-only for root";
  struct Writable {
    std::string path;
    ~Writable() { SetImmutable(path, false); }  // the test's folder can be removed again
  } writable{db_};
  for (const char* command : {"/GETALL", "/REFRESHDATABASE"}) {
    SCOPED_TRACE(command);
    ProcResult r = RunProgram({command, db_});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Occurrences(r.err, "Dunmere Real Time: "), 1u) << r.err;
    EXPECT_NE(r.err.find("The database " + db_ + " cannot be written: the file or its folder is read-only."),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Occurrences(r.out, "ERROR"), 0u) << r.out;
  }
}

TEST_F(DataSafetyTest, ItemTablesRefreshedTogetherAreLabelledRefreshedAfterALaterError) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  ASSERT_EQ(RunProgram({"/GETALL", db_}).status, 0);
  // The item receipts' history row cannot be written: that table fails and the run stops after it.
  Db()->Execute(
      "CREATE TRIGGER refuse_item_receipts BEFORE UPDATE ON history WHEN old.TableName = 'itemreceipt' "
      "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
  ProcResult r = RunProgram({"/REFRESHDATABASE", db_});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Itemreceipt\tERROR\t"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("refused by the test"), std::string::npos) << "the reason stands on the line: " << r.out;
  // Refreshed with the first item table, before the error.
  for (const char* t : {"Itemdiscount", "Items", "Itemservice", "Itemsubtotal"})
    EXPECT_NE(r.out.find(std::string(t) + "\tRefreshed\n"), std::string::npos) << t << "\n" << r.out;
  // Not reached after the error.
  EXPECT_NE(r.out.find("Vendor\tnot run\n"), std::string::npos) << r.out;
}

TEST_F(DataSafetyTest, LogAndTraceFilesAreReadableByTheirOwnerOnly) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  // A trace left readable by others by an older version is closed too.
  fs::path trace = platform::shell::NativePath(modRegistry::GetAppDataPath() + "/Logs/DUNLOG2.TXT");
  std::ofstream(trace.string()) << "old\r\n";
  fs::permissions(trace, fs::perms(0644));
  ASSERT_EQ(RunProgram({"/GETALL", db_}).status, 0);
  ASSERT_EQ(RunProgram({"/REFRESHDATABASE", db_}).status, 0);
  RunProgram({"/GETALL", "/no/such.mdb"});  // an error-log entry
  int files = 0;
  for (auto& e : fs::recursive_directory_iterator(platform::shell::NativePath(modRegistry::GetCommonMakerFolder()))) {
    if (!e.is_regular_file()) continue;
    ++files;
    EXPECT_EQ(int(e.status().permissions() & fs::perms(077)), 0) << e.path();
  }
  EXPECT_GT(files, 3);
}

}  // namespace dunmere_rt::testing
