// Every table of a generated company into the live MariaDB through the
// command line, as a new user would do it: /CONNECT= names the server, the
// database is created and loaded in the server's own dialect, and it ends
// with the rows the Access kind (an SQLite file) gets from the same company.
// A refresh after changes then leaves what a fresh populate leaves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"
#include "platform/runtime/Text.h"

namespace dunmere_rt::testing {
namespace {

using platform::ado::Connection;
using platform::ado::Recordset;

class ServerLoad : public ServerProgramTest {
 protected:
  ServerLoad() : ServerProgramTest("kelvaro_load_") {}
  void SetUp() override {
    ServerProgramTest::SetUp();
    if (base_.empty()) return;
    loaded_ = name_;
    fresh_ = "kelvaro_fresh_" + platform::IntToText(::getpid());
    // The programs run on the real clock, so the changes between them must too.
    platform::Clock::UseReal();
    company_ = (platform::testing::TestDir() / "larger.qbw").string();
    QbSim::GenerateOptions o;
    o.scale = 300;  // several blocks of 100 in the larger tables
    QbSim::Generate(company_, {}, o);
    ::setenv("QBSIM_COMPANY", company_.c_str(), 1);
  }
  void TearDown() override {
    if (!base_.empty()) {
      try {
        auto admin = Connection::Create();
        admin->Open(base_);
        admin->Execute("DROP DATABASE IF EXISTS " +
                       platform::ado::QuoteIdentifier(platform::ado::DatabaseKind::MySQL, fresh_));
      } catch (...) {
      }
    }
    ServerProgramTest::TearDown();
  }
  std::string Conn(const std::string& name) const { return base_ + ";DATABASE=" + name + ";"; }

  // Creates the server database and loads every table into it.
  void CreateAndLoad(const std::string& name) {
    ProcResult r = RunProgram({"/CONNECT=" + Conn(name), "/CREATEDATABASE", name});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    r = RunProgram({"/CONNECT=" + Conn(name), "/GETALL"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }

  // Each table's rows as sorted lines of text, by lower-case table name.
  static std::map<std::string, std::vector<std::string>> Contents(const std::string& connection) {
    auto c = Connection::Create();
    c->Open(connection);
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& t : c->TableNames()) {
      auto rs = Recordset::Create();
      rs->Open("SELECT * FROM " + platform::ado::QuoteIdentifier(c->Kind(), t), c);
      auto& rows = out[platform::ToLower(t)];
      for (; !rs->Eof(); rs->MoveNext()) {
        std::string line;
        for (long i = 0; i < rs->Fields().Count(); ++i) {
          auto v = rs->Fields().Item(i).Value();
          line += (v.IsNull() ? std::string("(null)") : v.ToString()) + "\x1f";
        }
        rows.push_back(std::move(line));
      }
      std::sort(rows.begin(), rows.end());
    }
    return out;
  }

  std::string loaded_, fresh_;
};

TEST_F(ServerLoad, EveryTableLoadsAsIntoSqliteAndARefreshEqualsAFreshPopulate) {
  CreateAndLoad(loaded_);
  if (HasFatalFailure()) return;
  const std::string file = (platform::testing::TestDir() / "sync.mdb").string();
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", file}).status, 0);
  ProcResult r = RunProgram({"/GETALL", file});
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  // Every row of the company file, on the server as in the file.
  auto onServer = [&](const std::string& name) {
    auto c = Connection::Create();
    c->Open(Conn(name));
    return Lines(CompanyDifferences(company_, *c));
  };
  EXPECT_EQ(onServer(loaded_), "") << "after the populate";
  EXPECT_EQ(Lines(CompanyDifferences(company_, file)), "") << "after the populate";
  auto server = Contents(Conn(loaded_));
  auto sqlite = Contents(modGeneralInfo::GetAccessConnectString(file));
  ASSERT_GT(server.size(), 60u);
  std::size_t rows = 0;
  for (const auto& [table, lines] : server) {
    ASSERT_TRUE(sqlite.count(table)) << table;
    EXPECT_EQ(lines.size(), sqlite[table].size()) << "rows of " << table;
    rows += lines.size();
  }
  EXPECT_GT(rows, 1000u);

  // Another program changes the company: a name changed, one added, an
  // invoice deleted, a payment deposited (it leaves the payments to deposit).
  auto first = [&](const std::string& table, const std::string& columns) {
    auto c = Connection::Create();
    c->Open(modGeneralInfo::GetAccessConnectString(file));
    auto rs = Recordset::Create();
    rs->Open("SELECT " + columns + " FROM " + table + " ORDER BY 1", c);
    std::vector<std::string> v;
    for (long i = 0; i < rs->Fields().Count(); ++i) v.push_back(rs->Fields().Item(i).Value().ToString());
    return v;
  };
  auto customer = first("customer", "ListID, EditSequence");
  auto vendor = first("vendor", "ListID, EditSequence");
  auto invoice = first("invoice", "TxnID");
  auto payment = first("receivepaymenttodeposit", "TxnID");
  SendToCompany(company_,
                "<CustomerModRq><CustomerMod><ListID>" + customer[0] + "</ListID><EditSequence>" + customer[1] +
                    "</EditSequence><Phone>555-0142</Phone></CustomerMod></CustomerModRq>"
                    "<CustomerAddRq><CustomerAdd><Name>Server Side Ltd</Name></CustomerAdd></CustomerAddRq>"
                    "<VendorModRq><VendorMod><ListID>" + vendor[0] + "</ListID><EditSequence>" + vendor[1] +
                    "</EditSequence><Phone>555-0143</Phone></VendorMod></VendorModRq>"
                    "<TxnDelRq><TxnDelType>Invoice</TxnDelType><TxnID>" + invoice[0] + "</TxnID></TxnDelRq>"
                    "<DepositAddRq><DepositAdd><DepositToAccountRef><FullName>Checking</FullName>"
                    "</DepositToAccountRef><DepositLineAdd><PaymentTxnID>" + payment[0] +
                    "</PaymentTxnID></DepositLineAdd></DepositAdd></DepositAddRq>");

  r = RunProgram({"/CONNECT=" + Conn(loaded_), "/REFRESHDATABASE"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(onServer(loaded_), "") << "after the refresh";
  CreateAndLoad(fresh_);
  if (HasFatalFailure()) return;

  auto refreshed = Contents(Conn(loaded_));
  auto populated = Contents(Conn(fresh_));
  ASSERT_EQ(refreshed.size(), populated.size());
  for (const auto& [table, lines] : populated) {
    if (table == "history") continue;  // the times of the runs differ
    EXPECT_TRUE(refreshed[table] == lines) << table << ": " << refreshed[table].size() << " rows after the refresh, "
                                           << lines.size() << " in a fresh populate";
  }
  EXPECT_EQ(refreshed["receivepaymenttodeposit"].size(), server["receivepaymenttodeposit"].size() - 1);
  EXPECT_EQ(refreshed["invoice"].size(), server["invoice"].size() - 1);
  EXPECT_EQ(refreshed["customer"].size(), server["customer"].size() + 1);
}

}  // namespace
}  // namespace dunmere_rt::testing
