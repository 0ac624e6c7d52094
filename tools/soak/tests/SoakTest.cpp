// The random-change soak, short, on the Access kind: a few cycles of random
// changes at a small scale, each refresh leaving every table as the company
// file says (the row oracle, rows and values). The long one is the tool's
// (build/bin/soak --long).
#include <gtest/gtest.h>

#include "platform/ado/Ado.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Text.h"
#include "platform/testing/TestEnv.h"
#include "qbsim/QbSim.h"
#include "tools/roworacle/RowOracle.h"
#include "tools/soak/Soak.h"

namespace soak {
namespace {

std::string Lines(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& l : v) out += l + "\n";
  return out;
}

Options Short() {
  platform::Clock::UseReal();  // the program runs on the real clock, so the other user must too
  Options o;
  o.program = DUNMERE_RT_PROGRAM;
  o.work = (platform::testing::TestDir() / "soak").string();
  o.scale = 30;
  o.cycles = 4;
  o.seed = 7;
  o.faultEvery = 3;  // the third refresh meets a fault; the fourth must converge
  return o;
}

TEST(Soak, RandomChangesBetweenRefreshesLeaveEveryTableAsTheCompanyFile) {
  Result r = soak::Run(Short());
  EXPECT_TRUE(r.Held()) << Lines(r.findings);
  EXPECT_EQ(r.cycles, 4);
  EXPECT_GE(r.changes, 30) << "changes the books took, of 40";
}

// The same on US QuickBooks that stop at qbXML 3.0, 2.0 and 1.0: no element
// asked for by name, no iterator, deletions asked for from 2.0; the records
// whose queries came later (price levels and builds; below 2.0 payments,
// deposits and custom fields) stay in the company file, and every table the
// program fetches there is as the company file holds it.
TEST(Soak, AnOlderQuickBooksConvergesToo) {
  const std::vector<std::vector<std::string>> versions = {
      {"1.0", "1.1", "2.0", "2.1", "3.0"}, {"1.0", "1.1", "2.0"}, {"1.0"}};
  for (const auto& v : versions) {
    SCOPED_TRACE(v.back());
    Options o = Short();
    o.versions = v;
    Result r = soak::Run(o);
    EXPECT_TRUE(r.Held()) << Lines(r.findings);
    EXPECT_GE(r.changes, 30) << "changes the books took, of 40";
  }
}

// The Canadian, UK and Australian editions, at the versions they list
// (CA3.0, UK3.0, OZ2.0, where tables load whole or by their IDs rather than
// in blocks): a populate and a refresh leave every table the program fetches
// from that edition as the company file holds it, a sales order's link to
// its invoice among them, and nothing the edition keeps none of (price
// levels, builds, refunds, vehicles, the index of transactions) is generated
// or taken from the other user.
TEST(Soak, TheOtherEditionsConvergeToo) {
  for (const char* country : {"CA", "UK", "AU"}) {
    SCOPED_TRACE(country);
    Options o = Short();
    o.country = country;
    o.cycles = 1;
    o.faultEvery = 0;
    Result r = soak::Run(o);
    EXPECT_TRUE(r.Held()) << Lines(r.findings);
    EXPECT_EQ(r.cycles, 1);
    EXPECT_EQ(r.refused, 0) << "changes the edition refused";
  }
}

// The values the soak compares: a name left stale in a row is found, in the
// row and the index, and so is a custom field's value; a text cut to its
// column and a masked card number are what the writer rightly stores.
TEST(Soak, TheOracleFindsAStaleNameOrCustomFieldAndAcceptsACutTextAndAMaskedNumber) {
  Options o = Short();
  o.cycles = 0;
  o.faultEvery = 0;
  ASSERT_TRUE(soak::Run(o).Held());
  const std::string company = o.work + "/company.qbw", file = o.work + "/sync.mdb";
  auto db = platform::ado::Connection::Create();
  db->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + platform::ado::QuoteConnectionValue(file));
  auto values = roworacle::ValuesFromDump(QbSim::Dump(company));
  ASSERT_TRUE(roworacle::CompareValues(values, *db).empty());

  auto rs = platform::ado::Recordset::Create();
  rs->Open("SELECT ListID, FullName FROM customer WHERE Sublevel = 1 ORDER BY length(FullName)", db);
  ASSERT_FALSE(rs->Eof());
  const std::string job = rs->Fields().Item(0L).Value().ToString(), name = rs->Fields().Item(1L).Value().ToString();
  rs->Close();
  db->Execute("UPDATE customer SET FullName = 'Old Parent:Job', CreditCardNumber = 'x' || substr(CreditCardNumber, 2) "
              "WHERE ListID = ?", {platform::Variant(job)});
  db->Execute("UPDATE entity SET FullName = 'Old Parent:Job' WHERE ListID = ?", {platform::Variant(job)});
  // A suffix of 300 characters, where QuickBooks takes 10, keeps what its
  // column holds.
  long suffixSize = 0;
  for (const auto& c : db->Columns("customer"))
    if (platform::IEquals(c.name, "Suffix")) suffixSize = c.definedSize;
  ASSERT_GT(suffixSize, 0);
  for (auto& [column, text, limit] : values.tables["customer"][job].values)
    if (column == "Suffix") text = std::string(300, 'S');
  db->Execute("UPDATE customer SET Suffix = ? WHERE ListID = ?",
              {platform::Variant(std::string(std::size_t(suffixSize), 'S')), platform::Variant(job)});
  auto d = roworacle::CompareValues(values, *db);
  EXPECT_EQ(Lines(d), "customer " + job + " FullName: the database holds \"Old Parent:Job\", the company file \"" + name +
                          "\"\nentity " + job + " FullName: the database holds \"Old Parent:Job\", the company file \"" +
                          name + "\"\n");

  // A custom field's value left stale in its column is found too.
  rs->Open("SELECT ListID, CustomField1 FROM customer WHERE CustomField1 IS NOT NULL AND ListID <> ?", db,
           platform::ado::adOpenForwardOnly, platform::ado::adLockReadOnly, -1, {platform::Variant(job)});
  ASSERT_FALSE(rs->Eof()) << "a customer with a custom field";
  const std::string other = rs->Fields().Item(0L).Value().ToString(), value = rs->Fields().Item(1L).Value().ToString();
  rs->Close();
  db->Execute("UPDATE customer SET CustomField1 = 'Stale' WHERE ListID = ?", {platform::Variant(other)});
  d = roworacle::CompareValues(values, *db);
  EXPECT_NE(Lines(d).find("customer " + other + " CustomField1: the database holds \"Stale\", the company file \"" +
                          value + "\""),
            std::string::npos)
      << Lines(d);
}

}  // namespace
}  // namespace soak
