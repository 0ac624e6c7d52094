// The storage engine of the program's tables on the server: they are made
// InnoDB whatever engine the server makes by default, so that a table's load
// is one transaction with its history row; a sync table another session made
// MyISAM is not written until it has transactions again (a run stopped
// part-way would leave part of a load in it, which nothing could roll back,
// and later refreshes would take the part for the whole).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "dunmere_rt/cmdline/tests/ColumnTypeCases.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"
#include "platform/testing/OwnMariaDb.h"
#include "platform/testing/TestEnv.h"

namespace dunmere_rt::testing {
namespace {

class StorageEngineServer : public ServerProgramTest {
 protected:
  StorageEngineServer() : ServerProgramTest("kelvaro_engine_") {}
  void SetUp() override {
    ServerProgramTest::SetUp();
    if (base_.empty()) return;
    platform::Clock::UseReal();
    GenerateCompany(20);
  }
  platform::Variant One(const std::string& sql) {
    auto rs = platform::ado::Recordset::Create();
    rs->Open(sql, Open());
    return rs->Fields().Item(0L).Value();
  }
  // The program's tables of the database that are not InnoDB, and all of them.
  long NotInnoDb() {
    return One("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND ENGINE <> 'InnoDB'")
        .ToLong();
  }
  long Tables() {
    return One("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()").ToLong();
  }
  // A server of the test's own, stopped after the test's database is dropped.
  ~StorageEngineServer() override {
    own_.reset();
    std::error_code ec;
    if (!ownDir_.empty()) std::filesystem::remove_all(ownDir_, ec);
  }
  std::unique_ptr<platform::testing::OwnMariaDb> own_;
  std::filesystem::path ownDir_;
};

TEST_F(StorageEngineServer, AServerThatMakesMyIsamTablesByDefaultGetsInnoDbOnes) {
  // A short folder: the server's socket path must fit a socket address.
  ownDir_ = std::filesystem::temp_directory_path() / ("kelvaro-myisam-" + platform::IntToText(getpid()));
  own_ = platform::testing::OwnMariaDb::Start(platform::testing::SourceDir() / "scripts" / "mariadb-test-server",
                                              ownDir_, {"--default-storage-engine=MyISAM"});
  ASSERT_TRUE(own_) << "the server did not start: see " << (ownDir_ / "error.log");
  base_ = own_->Connection();  // the test's database on it, dropped before the server stops
  ProcResult r = RunProgram(Args("/CREATEDATABASE"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_EQ(One("SELECT @@default_storage_engine").ToString(), "MyISAM");
  EXPECT_EQ(Tables(), 116);
  EXPECT_EQ(NotInnoDb(), 0);

  r = RunProgram(Args("/GETALL"));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(StrictDifferences(company_, *Open()), "");
}

// As a run killed part-way through a MyISAM table left it: some of its
// invoices gone. The next runs say so and write nothing of it, where a
// refresh took the part for the whole; the words' own statement mends it.
TEST_F(StorageEngineServer, ATableMadeMyIsamIsNotWrittenUntilItKeepsTransactions) {
  ProcResult r = RunProgram(Args("/CREATEDATABASE"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(NotInnoDb(), 0);
  r = RunProgram(Args("/GETALL"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  auto other = Open();
  other->Execute("ALTER TABLE invoice ENGINE=MyISAM");
  other->Execute("DELETE FROM invoice ORDER BY TxnID LIMIT 3");
  const Rows left = TableRows(*other, "invoice");
  ASSERT_FALSE(left.empty());

  const std::string words = "Table invoice keeps its rows in MyISAM, a storage engine without transactions";
  for (const char* command : {"/REFRESHDATABASE", "/GETALL"}) {
    SCOPED_TRACE(command);
    r = RunProgram(Args(command));
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("Invoice\tERROR\t" + words), std::string::npos) << r.out;
    EXPECT_EQ(Occurrences(r.out, words), 1) << r.out;
    EXPECT_EQ(TableRows(*Open(), "invoice"), left) << "nothing of the table was written";
  }
  // The populate wrote every other table as the company file has it.
  EXPECT_EQ(Occurrences(r.out, "\tERROR\t"), 1) << r.out;

  const std::string mend = AdvisedStatement(r.out);
  EXPECT_EQ(mend, "ALTER TABLE invoice ENGINE=InnoDB") << r.out;
  Open()->Execute(mend);
  r = RunProgram(Args("/GETALL"));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(StrictDifferences(company_, *Open()), "");
}

}  // namespace
}  // namespace dunmere_rt::testing
