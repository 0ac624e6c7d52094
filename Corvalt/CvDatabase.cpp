/*
 * Builds connection strings from a database record and carries the records to and from the
 * configuration XML. Build makes both the working string and the masked one for display, choosing
 * its form by the type name that SetDBTypeNumber stores beside the type number. The password and
 * the override string are in the clear in memory: ToXML protects them on the way out and FromDOM
 * opens them on the way in. Naming rules for tables and columns are left to the dialect picked by
 * the type number.
 */
#include "Corvalt/CvDatabase.h"

#include <pugixml.hpp>

#include "Corvalt/CvErrors.h"
#include "Corvalt/CvText.h"
#include "Corvalt/cvXMLBldr.h"
#include "Pavimo60/dbwriter/SchemaDialect.h"
#include "platform/ado/ConnectionString.h"
#include "platform/runtime/Text.h"
#include "platform/shell/ProtectedStore.h"
#include "platform/xml/Xml.h"

namespace Corvalt {

namespace {
constexpr const char* kSource = "Corvalt:CvDatabase";
// Indexed by the type number, 1 to 4, with slot 0 as filler. Build compares with these exact
// spellings and FromDOM with their upper-case forms, so a change here has to be made in both.
constexpr const char* kTypeNames[] = {"", "Access", "MySQL", "SQL Server", "Oracle"};

using platform::ado::QuoteConnectionValue;
// Values of the provider strings in quotes, of the ODBC string in braces.
std::string P(const std::string& v) { return QuoteConnectionValue(v, false); }
std::string O(const std::string& v) { return QuoteConnectionValue(v, true); }

PavimoDB60::DatabaseType DialectKind(std::int32_t type) {
  switch (type) {
    case cvDBTypeMySQL: return PavimoDB60::MySQL;
    case cvDBTypeSQLServer: return PavimoDB60::SQLServer;
    case cvDBTypeOracle: return PavimoDB60::Oracle;
    // Access also serves as the fallback for a number that matches no other case.
    default: return PavimoDB60::Access2000;
  }
}

// The element's name binds a protected value to its place in the file.
std::string Protected(const std::string& clear, const char* element) {
  // An empty value stays empty in the file, so a blank password reads back as blank without being
  // opened.
  return clear.empty() ? std::string() : platform::shell::Protect(clear, element);
}
std::string Opened(const std::string& stored, const char* element, const std::string& database) {
  if (!platform::shell::IsProtected(stored)) return stored;  // written in the clear: protected at the next Save
  try {
    // The element name must be the one given when the value was protected.
    return platform::shell::Unprotect(stored, element);
  } catch (const platform::ComponentError&) {
    // The message names the element and the database but not the stored value. Raised during a
    // load, it stops that load.
    platform::Raise(kCvSecretUnreadable, kSource,
                    std::string("The ") + element + " of database \"" + database +
                        "\" cannot be read on this installation; enter it again.");
  }
}
}  // namespace

std::shared_ptr<CvDatabase> CvDatabase::Create() { return std::shared_ptr<CvDatabase>(new CvDatabase()); }

void CvDatabase::SetDBTypeNumber(std::int32_t v) {
  // The range check also guards the index into kTypeNames. Number and name are set together
  // because the dialect goes by one and Build by the other.
  if (v < 1 || v > 4) platform::Raise(kCvError, kSource, "Invalid database type");
  typeNumber_ = v;
  type_ = kTypeNames[v];
}

std::string CvDatabase::Build(bool display) const {
  // An override string wins outright: the type and the other fields are not even looked at, so it
  // works with no valid type set.
  if (!OverrideConnectionString().empty())
    return display ? platform::ado::MaskPasswords(OverrideConnectionString()) : OverrideConnectionString();
  // Blank for a new database, so the MySQL and SQL Server strings do not name one. Access uses
  // DBName() regardless, since its data source is the database file itself.
  const std::string database = IsNew() ? std::string() : DBName();
  // A fixed length, so the displayed string does not give away how long the password is.
  const std::string mask = "********";
  if (type_ == "Access")
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + P(DBName()) + ";Persist Security Info=False";
  if (type_ == "MySQL") {
    // The port goes into the string without quoting, so anything but digits is refused: "3306"
    // passes, while "3306;X=1" would add a keyword of its own. An empty port passes the loop.
    for (char c : DBPort())
      if (!platform::IsAsciiDigit(c)) platform::Raise(kCvError, kSource, "Invalid port: a port is digits only");
    return "DRIVER={MySQL ODBC 5.1 Driver}; SERVER=" + O(DBServer()) + "; DATABASE=" + O(database) +
           "; UID=" + O(DBUser()) + ";PWD=" + (display ? mask : O(DBPassword())) + "; PORT=" + DBPort() +
           "; OPTION=3;";
  }
  if (type_ == "SQL Server") {
    std::string head = "Provider=sqloledb;Data Source=" + P(DBServer()) + ";Initial Catalog=" + P(database) + ";";
    // With no user name the connection uses the Windows account, so there is no password to mask
    // and both forms are the same.
    if (DBUser().empty()) return head + "Integrated Security=SSPI";
    return head + "User Id=" + P(DBUser()) + ";Password=" + (display ? mask : P(DBPassword()));
  }
  if (type_ == "Oracle") {
    if (display)
      return "Provider=OraOLEDB.Oracle;dbq=" + P(DBServer()) + ";User Id=" + P(DBUser()) + ";Password=**********";
    return "Provider=OraOLEDB.Oracle;dbq=" + P(DBServer()) + ";Database=QuickBooks;User Id=" + P(DBUser()) +
           ";Password=" + P(DBPassword()) + ";";
  }
  // Reached when type_ is none of the four names, as with a record whose type was never set.
  platform::Raise(kCvError, kSource, "Invalid DBType");
}

std::string CvDatabase::ConnectionString() const { return Build(false); }
std::string CvDatabase::ConnectionStringForDisplay() const { return Build(true); }

std::string CvDatabase::FixFieldName(const std::string& sName, std::int16_t& Max) const {
  return PavimoDB60::ShortenColumnName(DialectKind(typeNumber_), sName, Max);
}

std::string CvDatabase::FixTableName(const std::string& Table) const {
  return PavimoDB60::ReservedTableName(DialectKind(typeNumber_), Table);
}

// Returns the first installed driver with "mysql" anywhere in its name in any letter case, such as
// "MySQL ODBC 5.1 Driver", or an empty string when there is none.
std::string CvDatabase::GetMySQLODBCDriver() const {
  for (auto& d : platform::ado::InstalledOdbcDrivers())
    if (platform::IFind(d, "mysql") != std::string::npos) return d;
  return {};
}

// The output goes into oB and the returned string is always empty. The name is written as the
// element's attribute, where FromDOM looks for the key.
std::string CvDatabases::ToXML(cvXMLBldr& oB) const {
  for (const auto& d : items_) {
    oB.OpenAggregate("Database", "Name", d->Name());
    oB.CreateElement("DBType", d->DBType());
    oB.CreateElement("DBName", d->DBName());
    oB.CreateElement("DBFormat", d->DBFormat());
    oB.CreateElement("DBPassword", Protected(d->DBPassword(), "DBPassword"));
    oB.CreateElement("DBPort", d->DBPort());
    oB.CreateElement("DBServer", d->DBServer());
    oB.CreateElement("DBUser", d->DBUser());
    oB.CreateElement("OverrideConnectionString",
                     Protected(d->OverrideConnectionString(), "OverrideConnectionString"));
    oB.EndAggregate("Database");
  }
  return {};
}

void CvDatabases::FromDOM(pugi::xml_node parent) {
  for (auto node : parent.children()) {
    cvtext::At(node, [&] {
      // The record joins the collection before its fields are read, so an error in a later child
      // leaves it there half filled. A second database of the same name, letter case aside, raises
      // 457 here.
      auto db = Add(cvtext::FirstAttribute(node));
      for (auto child : node.children()) {
        std::string_view name = child.name();
        // These two elements hold secrets: their text goes through Opened, and they alone pass
        // false as the last argument of At.
        const bool secret = name == "DBPassword" || name == "OverrideConnectionString";
        cvtext::At(
            child,
            [&] {
              std::string text = platform::xml::Text(child);
              if (name == "DBFormat") db->SetDBFormat(text);
              else if (name == "DBName") db->SetDBName(text);
              else if (name == "DBPassword") db->SetDBPassword(Opened(text, "DBPassword", db->Name()));
              else if (name == "DBPort") db->SetDBPort(text);
              else if (name == "DBServer") db->SetDBServer(text);
              else if (name == "DBUser") db->SetDBUser(text);
              else if (name == "OverrideConnectionString")
                db->SetOverrideConnectionString(Opened(text, "OverrideConnectionString", db->Name()));
              else if (name == "DBType") {
                std::string t = platform::ToUpper(text);
                // Letter case is ignored, so "sql server" gives 3. Any other text, blank or
                // misspelt included, gives 1 for Access, so SetDBTypeNumber does not raise from
                // here.
                db->SetDBTypeNumber(t == "MYSQL" ? 2 : t == "ORACLE" ? 4 : t == "SQL SERVER" ? 3 : 1);
              }
            },
            !secret);
      }
    });
  }
}

}  // namespace Corvalt
