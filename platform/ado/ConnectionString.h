#pragma once
// Connection strings as the system stores them (OLE DB provider strings and
// ODBC driver strings), what kind of database they name, and how the layer
// reaches that database on this platform.
//
// The stored string is always the external form the user or the settings
// gave; nothing here rewrites what is stored. The ODBC string built for a
// server is an internal detail of opening a connection.
#include <string>
#include <string_view>
#include <vector>

namespace platform::ado {

enum class DatabaseKind { Unknown, Access, MySQL, SqlServer, Oracle };

// One key=value pair, key and value trimmed, value without its quotes or braces.
struct ConnectionPair {
  std::string key;
  std::string value;
};

// Splits "k1=v1;k2={v;2};k3='v3'" into pairs, in order. Values may be quoted
// with "..." or '...' (a doubled quote inside stands for one) or braced {...};
// empty segments are skipped.
std::vector<ConnectionPair> ParseConnectionString(std::string_view text);

// False when a quoted or braced value has no closing character: the string
// was cut inside a value (a password holding the character that ended it).
bool ConnectionStringComplete(std::string_view text);

// The pairs as one string, "key=value;" each, every value written as
// QuoteConnectionValue(value, true) writes it and the driver always braced.
// Every string the system composes from parts goes through here, so one
// quoting rule serves them all.
std::string ComposeConnectionString(const std::vector<ConnectionPair>& pairs);

// The value of the first key that equals one of `keys` (without regard to case
// and to blanks inside the key), or "" when none is there.
std::string ConnectionValue(const std::vector<ConnectionPair>& pairs,
                            std::initializer_list<std::string_view> keys);

// A server connection string without the database it names (its DATABASE,
// DB or Initial Catalog), to reach the server before the database exists;
// the string itself when it names none.
std::string WithoutDatabase(const std::string& connectionString);

// What a connection string names.
struct ConnectionTarget {
  DatabaseKind kind = DatabaseKind::Unknown;
  std::string provider;   // the provider name ADO reports: "Microsoft.Jet.OLEDB.4.0", "MSDASQL.1", ...
  std::string filePath;   // Access: the database file (backslashes turned into slashes)
  std::string driver;     // ODBC: the driver the string names ("MySQL ODBC 5.1 Driver")
  std::string server;
  std::string port;
  std::string database;
  std::string user;
  std::string password;
  bool integratedSecurity = false;
  std::vector<ConnectionPair> pairs;  // everything, as parsed
};

// Recognises the kind: Jet 4.0 and ACE 12.0 providers and the Access ODBC
// driver name an Access file (an SQLite file here); a "MySQL" or "MariaDB"
// ODBC driver names MySQL; "sqloledb"/"SQLNCLI"/"MSOLEDBSQL" or a SQL Server
// ODBC driver name SQL Server; "OraOLEDB.Oracle" or an Oracle ODBC driver name
// Oracle. Anything else is Unknown.
ConnectionTarget ParseTarget(std::string_view connectionString);

// Every value of a key that holds a password ("PWD", "Passwd", "Password",
// "Jet OLEDB:Database Password", ...) replaced by "********". Works on a whole
// connection string and on any text that quotes one (an error text, a log or
// trace line), so one function serves every place that shows or writes text.
std::string MaskPasswords(std::string_view text);
// The inverse for a string the user edited from a masked one: every password
// value still reading "********" gets back the value it had in `original`
// (the n-th masked password the n-th password of the original), so editing
// the rest of a shown string never needs the password in clear.
std::string RestoreMaskedPasswords(std::string_view edited, std::string_view original);

// A value as it must stand after "Key=" so that no character of it (a ';', a
// quote, a brace, a blank) can end it, be trimmed away or add attributes:
// unchanged when plain, else in double quotes (OLE DB form) or braces (ODBC
// form: also for a blank anywhere or a leading quote) with the closing
// character doubled.
std::string QuoteConnectionValue(std::string_view value, bool odbcBraces = false);

// Like MaskPasswords, and also hides every literal occurrence of `secret`
// (a password a driver may echo in its own words). Secrets shorter than four
// characters are only masked where a password key introduces them.
std::string MaskSecret(std::string_view text, std::string_view secret);

// unixODBC's installed drivers (odbcinst), in its order.
std::vector<std::string> InstalledOdbcDrivers();
// The installed driver that serves a stored MySQL driver name: the name itself
// when installed, else the first installed driver whose name holds "MySQL",
// else the first whose name holds "MariaDB"; "" when there is none.
std::string FindMySqlOdbcDriver(std::string_view requested = "");

// The ODBC connection string that reaches a server target with the drivers
// installed here; raises 0x800A0E7A (provider cannot be found) naming the
// missing driver, or 0x80004005 for Windows authentication, which this
// platform cannot give.
std::string OdbcConnectionString(const ConnectionTarget& target,
                                 const std::vector<std::string>& installedDrivers);

// A MySQL ODBC string with the driver's flag 2 set in its OPTION value: an
// UPDATE then reports the rows it matched, as every other kind does, not only
// those whose values changed, so an update of a fetched row that writes the
// values it already holds (a history row stamped twice with one time) is no
// lost row.
std::string WithMatchedRowCounts(std::string_view odbcConnectionString);

}  // namespace platform::ado
