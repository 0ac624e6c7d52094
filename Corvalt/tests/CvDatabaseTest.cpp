// Connection strings by kind, with values that try to add attributes, read
// back by the platform's parser; the display form; the naming rules.
#include <gtest/gtest.h>

#include "Corvalt/CvDatabase.h"
#include "Corvalt/CvErrors.h"
#include "CvTestUtil.h"
#include "platform/ado/ConnectionString.h"

namespace Corvalt {
namespace {

using testing::ErrorOf;

// Builds a database from plain values. The name, user and password are passed unchecked, as a bad
// value is expected to show up when the connection string is asked for.
std::shared_ptr<CvDatabase> Db(int type, std::string server, std::string name, std::string user,
                               std::string password, std::string port = {}) {
  auto d = CvDatabase::Create();
  d->SetDBTypeNumber(type);
  d->SetDBServer(std::move(server));
  d->SetDBName(std::move(name));
  d->SetDBUser(std::move(user));
  d->SetDBPassword(std::move(password));
  d->SetDBPort(std::move(port));
  return d;
}

// Types 1 to 4 are Access, MySQL, SQL Server and Oracle. A new MySQL or SQL Server database gets
// an empty name in the string, whereas Access keeps its file path. SQL Server without a user
// switches to integrated security. The display form hides the password behind a fixed run of
// stars, so its length does not show: "pw" becomes eight of them, or ten for Oracle, whose display
// also leaves out Database.
TEST(CvDatabase, PlainValuesGiveTheStoredStrings) {
  struct Case {
    int type;
    bool isNew;
    const char* user;
    const char* text;
    const char* display;
  } cases[] = {
      {1, true, "", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/qb.mdb;Persist Security Info=False",
       "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/qb.mdb;Persist Security Info=False"},
      {2, false, "u", "DRIVER={MySQL ODBC 5.1 Driver}; SERVER=srv; DATABASE=/d/qb.mdb; UID=u;PWD=pw; PORT=3306; OPTION=3;",
       "DRIVER={MySQL ODBC 5.1 Driver}; SERVER=srv; DATABASE=/d/qb.mdb; UID=u;PWD=********; PORT=3306; OPTION=3;"},
      {2, true, "u", "DRIVER={MySQL ODBC 5.1 Driver}; SERVER=srv; DATABASE=; UID=u;PWD=pw; PORT=3306; OPTION=3;",
       "DRIVER={MySQL ODBC 5.1 Driver}; SERVER=srv; DATABASE=; UID=u;PWD=********; PORT=3306; OPTION=3;"},
      {3, true, "u", "Provider=sqloledb;Data Source=srv;Initial Catalog=;User Id=u;Password=pw",
       "Provider=sqloledb;Data Source=srv;Initial Catalog=;User Id=u;Password=********"},
      {3, false, "", "Provider=sqloledb;Data Source=srv;Initial Catalog=/d/qb.mdb;Integrated Security=SSPI",
       "Provider=sqloledb;Data Source=srv;Initial Catalog=/d/qb.mdb;Integrated Security=SSPI"},
      {4, false, "u", "Provider=OraOLEDB.Oracle;dbq=srv;Database=QuickBooks;User Id=u;Password=pw;",
       "Provider=OraOLEDB.Oracle;dbq=srv;User Id=u;Password=**********"},
  };
  for (auto& c : cases) {
    // The port goes to every type, but only the MySQL string uses it.
    auto d = Db(c.type, "srv", "/d/qb.mdb", c.user, c.user[0] ? "pw" : "", "3306");
    d->SetIsNew(c.isNew);
    EXPECT_EQ(d->ConnectionString(), c.text);
    EXPECT_EQ(d->ConnectionStringForDisplay(), c.display);
  }
  auto none = CvDatabase::Create();
  std::string why;
  EXPECT_EQ(ErrorOf([&] { none->ConnectionString(); }, &why), kCvError);
  EXPECT_EQ(why, "Invalid DBType");
  // Types run from 1 to 4. The refused 5 leaves the type unset, so DBType is still empty.
  EXPECT_EQ(ErrorOf([&] { none->SetDBTypeNumber(5); }, &why), kCvError);
  EXPECT_EQ(why, "Invalid database type");
  EXPECT_EQ(none->DBType(), "");
  // An override is returned unchanged and needs no type. For display the password inside it is
  // still found and masked.
  none->SetOverrideConnectionString("DSN=x;Pwd=secret;UID=a");
  EXPECT_EQ(none->ConnectionString(), "DSN=x;Pwd=secret;UID=a");
  EXPECT_EQ(none->ConnectionStringForDisplay(), "DSN=x;Pwd=********;UID=a");
}

// The values carry semicolons, quotes and braces, which could end an attribute early and begin a
// new one. Parsing the string back must return each value whole and show no added attribute.
TEST(CvDatabase, HostileValuesStayInsideTheirOwnAttribute) {
  const std::string server = "srv;Trusted_Connection=yes", user = "u'}\"", password = "p;w}d\"x'{";
  for (int type : {1, 2, 3, 4}) {
    auto d = Db(type, server, "qb;Mode=Share Deny None", user, password, "3306");
    auto pairs = platform::ado::ParseConnectionString(d->ConnectionString());
    // The kinds name the same attribute differently, so each lookup lists the possible spellings.
    auto value = [&](std::initializer_list<std::string_view> keys) { return platform::ado::ConnectionValue(pairs, keys); };
    for (auto& p : pairs) {
      EXPECT_NE(platform::ToLower(p.key), "trusted_connection") << d->ConnectionString();
      EXPECT_NE(platform::ToLower(p.key), "mode") << d->ConnectionString();
    }
    // The Access string has no user or password attribute, so only the path can be compared.
    if (type == 1) {
      EXPECT_EQ(value({"Data Source"}), "qb;Mode=Share Deny None");
      continue;
    }
    EXPECT_EQ(value({"SERVER", "Data Source", "dbq"}), server) << d->ConnectionString();
    EXPECT_EQ(value({"UID", "User Id"}), user) << d->ConnectionString();
    EXPECT_EQ(value({"PWD", "Password"}), password) << d->ConnectionString();
    // Oracle is left out because its string holds a fixed Database value and not the given name.
    if (type != 4) {
      EXPECT_EQ(value({"DATABASE", "Initial Catalog"}), "qb;Mode=Share Deny None");
    }
    std::string shown = d->ConnectionStringForDisplay();
    EXPECT_EQ(shown.find("p;w"), std::string::npos) << shown;
  }
  // A port with anything added to it is refused outright and not quoted.
  auto bad = Db(2, "s", "d", "u", "p", "3306;OPTION=0");
  EXPECT_EQ(ErrorOf([&] { bad->ConnectionString(); }), kCvError);
}

// The limit is passed by reference and may come back smaller: an Oracle field name ending in Ref
// lowers it from 30 to 21. It is therefore set again before calls that need the full 30.
TEST(CvDatabase, FieldAndTableNamesFollowTheSyncDatabaseRules) {
  auto ora = Db(4, "", "", "", "");
  std::int16_t max = 30;
  EXPECT_EQ(ora->FixFieldName("CustomerRef", max), "CustomerRef");
  EXPECT_EQ(max, 21);
  max = 30;
  std::string longRef = "ShipToAddressBlockOtherRef";  // 26 characters ending in Ref
  EXPECT_EQ(ora->FixFieldName(longRef + "xx", max), "ShipToAddressBlockOtherRefxx");  // 28, not ending in Ref
  max = 30;
  EXPECT_EQ(ora->FixFieldName("ABCustomerSalesTaxCodeItemRef", max), "ABCstmrSlsTxCdItmRf");
  EXPECT_EQ(max, 21);
  // The 40 characters shrink to 26 by losing vowels, but the ending "detail" is kept whole. Short
  // names keep their vowels; all three are lower-cased and quoted.
  EXPECT_EQ(ora->FixTableName("InvoiceLineGroupItemLineAdditionaldetail"), "\"invclngrpitmlnaddtnldetail\"");
  EXPECT_EQ(ora->FixTableName("Invoicedetail"), "\"invoicedetail\"");
  EXPECT_EQ(ora->FixTableName("Customer"), "\"customer\"");
  auto my = Db(2, "", "", "", ""), ms = Db(3, "", "", "", ""), acc = Db(1, "", "", "", "");
  // Outside Oracle, only names that clash with a word of that database are lower-cased and quoted,
  // in its own style. Currency clashes in Access but not in MySQL.
  EXPECT_EQ(ms->FixTableName("Check"), "[check]");
  EXPECT_EQ(my->FixTableName("Check"), "`check`");
  EXPECT_EQ(my->FixTableName("transaction"), "`transaction`");
  EXPECT_EQ(my->FixTableName("Currency"), "Currency");
  EXPECT_EQ(acc->FixTableName("Currency"), "[currency]");
  EXPECT_EQ(acc->FixTableName("Invoice"), "Invoice");
  max = 30;
  // MySQL leaves even 35 characters as they are, and the limit stays at 30.
  EXPECT_EQ(my->FixFieldName("ABCustomerSalesTaxCodeItemRefLonger", max), "ABCustomerSalesTaxCodeItemRefLonger");
  EXPECT_EQ(max, 30);
}

}  // namespace
}  // namespace Corvalt
