// Amounts on the live MariaDB are exact to the cent: ten whole digits and one
// cent go in through /GETALL and come back through the program's own
// connection, and SQL sums and compares them exactly. A database made while
// amounts were single precision gets none of them rounded: the table fails
// until its columns are exact again, as the words say how.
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
  EXPECT_EQ((r.out + r.err).find("this program makes"), std::string::npos) << "a new database is exact: " << r.err;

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

TEST_F(ExactMoneyServer, AnOlderDatabaseOfSinglePrecisionAmountsIsNotWrittenUntilTheyAreExact) {
  ProcResult r = RunProgram(Args("/CREATEDATABASE"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // As the database was made before: its amount columns single precision.
  Open()->Execute("ALTER TABLE invoice MODIFY Subtotal FLOAT NULL, MODIFY BalanceRemaining FLOAT NULL");

  r = RunProgram(Args("/GETALL"));
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  const std::string said = "Columns of table invoice are not of the types this program makes them: Subtotal is FLOAT, "
                           "not DECIMAL(19,4), and keeps about 7 digits of amounts (1234567.89 becomes 1234567.875); "
                           "BalanceRemaining is FLOAT";
  EXPECT_NE(r.out.find("Invoice\tERROR\t" + said), std::string::npos) << r.out;
  EXPECT_NE(Log().find(said), std::string::npos) << Log();
  EXPECT_EQ(r.out.find("Customer\tERROR"), std::string::npos) << "the other tables are loaded: " << r.out;
  EXPECT_EQ(One("SELECT COUNT(*) FROM invoice").ToLong(), 0) << "no amount went in rounded";
  // The table keeps its columns: nothing altered it behind the owner's back.
  EXPECT_EQ(One("SELECT DATA_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                "TABLE_NAME = 'invoice' AND COLUMN_NAME = 'Subtotal'")
                .ToString(),
            "float");

  // The words' statement makes them exact, and the next load is to the cent.
  const std::string statement = "ALTER TABLE invoice MODIFY Subtotal DECIMAL(19,4) NULL, MODIFY BalanceRemaining "
                                "DECIMAL(19,4) NULL";
  ASSERT_NE(r.out.find("again (" + statement + ")"), std::string::npos) << r.out;
  Open()->Execute(statement);
  r = RunProgram(Args("/GETALL"));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(One("SELECT Subtotal FROM invoice WHERE Memo = '1234567.89'").ToCurrency().ToText(),
            Currency::Parse("1234567.89")->ToText());
}

}  // namespace
}  // namespace dunmere_rt::testing
