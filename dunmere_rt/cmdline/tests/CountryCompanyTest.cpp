// Companies of the other editions (Canada, the UK, Australia) made and loaded
// from the command line as a script would: the database is built from the
// non-US templates, so every column their answers carry (provinces and
// counties, tax totals, tax registrations, identity numbers) exists and no
// element is passed over, and identity numbers keep only their last four
// digits there too.
#include <gtest/gtest.h>

#include <filesystem>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"
#include "platform/shell/Folders.h"

namespace dunmere_rt::testing {
namespace {

struct Edition {
  const char* country;
  const char* identityElement;  // how the edition spells an employee's identity number; none in Australia
  const char* identity;
  const char* stored;  // what the database keeps of it
  const char* region;  // the element of an address's region
};

class CountryCompanyTest : public ProgramRunTest, public ::testing::WithParamInterface<Edition> {
 protected:
  CountryCompanyTest() { host_.country = GetParam().country; }
  std::string Value(const std::string& sql) {
    auto rs = platform::ado::Recordset::Create();
    rs->Open(sql, Db());
    return rs->Eof() ? std::string("(no row)") : rs->Fields().Item(0L).Value().ToString();
  }
};

TEST_P(CountryCompanyTest, ACleanLoadPassesOverNoElementAndMasksIdentityNumbers) {
  const Edition& e = GetParam();
  std::string employee = "<FirstName>Ida</FirstName><LastName>Number</LastName>";
  if (*e.identityElement)
    employee += std::string("<") + e.identityElement + ">" + e.identity + "</" + e.identityElement + ">";
  SendToCompany(company_, "<EmployeeAddRq><EmployeeAdd>" + employee + "</EmployeeAdd></EmployeeAddRq>", "2.0");
  // The company answers in its edition's layout.
  const std::string dump = QbSim::Dump(company_);
  EXPECT_NE(dump.find(std::string("<") + e.region + ">"), std::string::npos);
  EXPECT_EQ(dump.find("<SalesTaxTotal>"), std::string::npos);

  ProcResult r = RunProgram({"/CREATEDATABASE", db_});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  r = RunProgram({"/GETALL", db_});
  EXPECT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
  auto log = platform::shell::NativePath(platform::shell::CommonAppDataFolder() + "/Kelvaro/PavimoDB.Log");
  EXPECT_EQ(ReadWholeFile(log).find("\t3265\t"), std::string::npos) << ReadWholeFile(log);
  // A refresh passes over the tables the edition lacks and goes on to the rest.
  ProcResult again = RunProgram({"/REFRESHDATABASE", db_});
  EXPECT_EQ(again.status, 0) << again.err << again.out;
  EXPECT_EQ(again.out.find("ERROR"), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("\nCurrency\tSKIPPED"), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("\nVendor\tRefreshed"), std::string::npos) << again.out;

  // The non-US layout: tax codes in place of sales-tax codes, regions in Province columns.
  auto c = Db();
  EXPECT_TRUE(c->TableExists("TaxCode"));
  EXPECT_FALSE(c->TableExists("SalesTaxCode"));
  EXPECT_NE(Value("select count(*) from customer where BillAddress_Province <> ''"), "0");
  EXPECT_NE(Value("select Address_Province from company"), "");
  EXPECT_EQ(Value("select coalesce(SIN, '') from employee where LastName = 'Number'"), e.stored);
  if (*e.identity) {
    auto bytes = ReadWholeFile(db_);
    EXPECT_EQ(bytes.find(e.identity), std::string::npos) << "the whole number is in the database";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Editions, CountryCompanyTest,
    ::testing::Values(Edition{"CA", "SIN", "046 454 286", "xxx xx4 286", "Province"},
                      Edition{"UK", "NiNumber", "QQ123456C", "xxxx3456x", "County"},
                      Edition{"AU", "", "", "", "County"}),
    [](const auto& info) { return std::string(info.param.country); });

}  // namespace
}  // namespace dunmere_rt::testing
