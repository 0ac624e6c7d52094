// Amounts on the live MariaDB are exact to the cent: ten whole digits and one
// cent go in through /GETALL and come back through the program's own
// connection, and SQL sums and compares them exactly. A database made while
// amounts were single precision is said to be so, once, and left as it is.
#include <gtest/gtest.h>

#include <map>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"
#include "dunmere_rt/common/modMistrel.h"
#include "platform/runtime/Currency.h"
#include "platform/shell/Folders.h"

namespace dunmere_rt::testing {
namespace {

using platform::Currency;

// Amounts whose single-precision form is off: 1234567.875, 100000000.00, and
// 9,999,999,999.99 past any float's cents; the cent is the smallest there is.
const char* const kAmounts[] = {"1234567.89", "99999999.99", "9999999999.99", "-0.01"};

class ExactMoneyServer : public ServerProgramTest {
 protected:
  ExactMoneyServer() : ServerProgramTest("kelvaro_money_") {}
  void SetUp() override {
    ServerProgramTest::SetUp();
    if (base_.empty()) return;
    platform::Clock::UseReal();
    std::string rq = "<CustomerAddRq><CustomerAdd><Name>Exact Books</Name></CustomerAdd></CustomerAddRq>"
                     "<ItemServiceAddRq><ItemServiceAdd><Name>Fee</Name><SalesOrPurchase><Price>1.00</Price>"
                     "<AccountRef><FullName>Sales</FullName></AccountRef></SalesOrPurchase></ItemServiceAdd>"
                     "</ItemServiceAddRq>";
    for (const char* a : kAmounts)
      rq += std::string("<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>Exact Books</FullName></CustomerRef>"
                        "<Memo>") + a + "</Memo><InvoiceLineAdd><ItemRef><FullName>Fee</FullName></ItemRef>"
                        "<Amount>" + a + "</Amount></InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>";
    SendToCompany(company_, rq);
  }
  platform::Variant One(const std::string& sql) {
    auto rs = platform::ado::Recordset::Create();
    rs->Open(sql, Open());
    return rs->Fields().Item(0L).Value();
  }
  std::string Log() {
    return platform::Cp1252ToUtf8(ReadWholeFile(platform::shell::NativePath(modMistrel::ErrorLogPath())));
  }
};

TEST_F(ExactMoneyServer, TenWholeDigitsAndOneCentComeBackToTheCent) {
  ProcResult r = RunProgram(Args("/CREATEDATABASE"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  r = RunProgram(Args("/GETALL"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err.find("single-precision"), std::string::npos) << "a new database is exact: " << r.err;

  // Through the program's own connection, each invoice's subtotal, balance
  // and line, as Currency.
  std::map<std::string, std::string> subtotal, balance, line;
  auto rs = platform::ado::Recordset::Create();
  rs->Open("SELECT Memo, Subtotal, BalanceRemaining, Amount FROM invoice JOIN invoicelinedetail ON IDKEY = TxnID",
           Open());
  for (; !rs->Eof(); rs->MoveNext()) {
    auto& f = rs->Fields();
    std::string ref = f.Item(0L).Value().ToString();
    ASSERT_EQ(f.Item(1L).Value().Type(), platform::VarType::Currency) << ref;
    subtotal[ref] = f.Item(1L).Value().ToCurrency().ToText();
    balance[ref] = f.Item(2L).Value().ToCurrency().ToText();
    line[ref] = f.Item(3L).Value().ToCurrency().ToText();
  }
  Currency sum;
  for (const char* a : kAmounts) {
    Currency want = *Currency::Parse(a);
    sum = sum + want;
    EXPECT_EQ(subtotal[a], want.ToText()) << a;
    EXPECT_EQ(balance[a], want.ToText()) << a;
    EXPECT_EQ(line[a], want.ToText()) << a;
    // SQL's = finds the amount written as the books write it.
    EXPECT_EQ(One("SELECT COUNT(*) FROM invoice WHERE Subtotal = " + std::string(a)).ToLong(), 1) << a;
    EXPECT_EQ(One("SELECT COUNT(*) FROM invoicelinedetail WHERE Amount = " + std::string(a)).ToLong(), 1) << a;
  }
  // 10,101,234,567.86 to the cent by SQL's own SUM.
  EXPECT_EQ(One("SELECT SUM(Subtotal) FROM invoice WHERE CustomerRef_FullName = 'Exact Books'").ToCurrency().ToText(), sum.ToText());
}

TEST_F(ExactMoneyServer, AnOlderDatabaseOfSinglePrecisionAmountsIsToldOnceAndLeftAsItIs) {
  ProcResult r = RunProgram(Args("/CREATEDATABASE"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // As the database was made before: its amount columns single precision.
  Open()->Execute("ALTER TABLE invoice MODIFY Subtotal FLOAT NULL, MODIFY BalanceRemaining FLOAT NULL");

  r = RunProgram(Args("/GETALL"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string said = "keeps its amounts in 2 single-precision columns";
  auto count = [&](const std::string& text) {
    long n = 0;
    for (auto p = text.find(said); p != std::string::npos; p = text.find(said, p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("/CREATEDATABASE"), std::string::npos) << r.err;
  EXPECT_EQ(count(Log()), 1) << Log();
  EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << "a warning fails nothing: " << r.out;

  // The table keeps its columns: nothing altered it behind the owner's back.
  EXPECT_EQ(One("SELECT DATA_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                "TABLE_NAME = 'invoice' AND COLUMN_NAME = 'Subtotal'")
                .ToString(),
            "float");
  // The loss the warning tells of.
  EXPECT_NE(One("SELECT Subtotal FROM invoice WHERE Memo = '1234567.89'").ToCurrency().ToText(), "1234567.89");
}

}  // namespace
}  // namespace dunmere_rt::testing
