/*
 * Reads OLE DB and ODBC connection strings and writes the ODBC string an installed driver can
 * open. ParseTarget sorts a text's pairs into a kind of database, its server or file and its
 * login; OdbcConnectionString then builds the string for that target. ReadValue decides where a
 * value ends both for the parser and for the password search, so the mask covers the stretch the
 * parser takes as the password. MaskPasswords hides those stretches in a text to be shown, and
 * RestoreMaskedPasswords puts the old ones back after an edit. Nothing is kept between calls.
 */
#include "platform/ado/ConnectionString.h"

#include <algorithm>

#include "platform/ado/AdoErrors.h"
#include "platform/runtime/Text.h"

namespace platform::ado {

namespace {

// A key compared without case and without inner blanks ("User Id" == "USERID").
std::string NormKey(std::string_view k) {
  // "Jet OLEDB:Database Password" becomes "jetoledb:databasepassword". A literal compared with the
  // result must itself be lower case and without blanks.
  std::string out;
  for (char c : k)
    if (!IsAsciiSpace(c)) out += AsciiLower(c);
  return out;
}

// A value as every reader of a connection string takes it, from s[i] (after
// the '=' and its blanks): quoted ('...' or "...") or braced ({...}), with the
// closing character doubled inside, or else plain up to the ';' and trimmed.
// Leaves i on the ';' or at the end. `closed` is false when a quoted or
// braced value runs to the end without its closing character.
struct Value {
  std::string text;
  bool closed = true;
};
Value ReadValue(std::string_view s, std::size_t& i) {
  Value v;
  // At the end of the text this is '\0', which takes the plain branch and gives an empty, closed
  // value.
  const char open = i < s.size() ? s[i] : '\0';
  if (open != '"' && open != '\'' && open != '{') {
    std::size_t start = i;
    while (i < s.size() && s[i] != ';') ++i;
    v.text = std::string(Trim(s.substr(start, i - start)));
    return v;
  }
  const char close = open == '{' ? '}' : open;
  v.closed = false;
  for (++i; i < s.size();) {
    if (s[i] == close) {
      // Two closing characters stand for one inside the value: {a}}b} gives a}b, the first '}'
      // being followed by another and the last by none.
      if (i + 1 < s.size() && s[i + 1] == close) {
        v.text += close;
        i += 2;
        continue;
      }
      ++i;
      v.closed = true;
      break;
    }
    v.text += s[i++];
  }
  while (i < s.size() && s[i] != ';') ++i;
  return v;
}

// Calls pair(key, value) for each "key=value" of a text in its order; a
// segment without '=' is passed over.
template <class F>
void ForEachPair(std::string_view s, F&& pair) {
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ';' || IsAsciiSpace(s[i]))) ++i;
    if (i >= s.size()) break;
    std::size_t eq = s.find('=', i);
    std::size_t semi = s.find(';', i);
    // In "foo;UID=me" the ';' at 3 comes before the '=' at 7, so "foo" is no pair and reading goes
    // on at 4. Only the first '=' divides: "PWD=a=b" has the value a=b.
    if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
      i = semi == std::string_view::npos ? s.size() : semi + 1;
      continue;
    }
    std::string_view key = Trim(s.substr(i, eq - i));
    i = eq + 1;
    while (i < s.size() && IsAsciiSpace(s[i])) ++i;
    pair(key, ReadValue(s, i));
  }
}

bool Contains(std::string_view s, std::string_view needle) { return IFind(s, needle) != std::string_view::npos; }

// An ODBC value as the driver manager and the drivers read it: braced (a
// '}' inside doubled) when it holds a character that would end it, start a
// braced value or be trimmed away (';', '{', '}', '=', any blank), or when
// it begins with a quote, which the stored forms read as an opening quote.
std::string Braced(std::string_view v) { return Concat({"{", ReplaceAll(v, "}", "}}"), "}"}); }

std::string OdbcValue(std::string_view v) {
  // An empty value stays plain; the check for it comes first, as v[0] may only be read when there
  // is one. a}b becomes {a}}b}, which ReadValue turns back into a}b.
  bool plain = v.find_first_of(";{}= \t") == std::string_view::npos && (v.empty() || (v[0] != '"' && v[0] != '\''));
  return plain ? std::string(v) : Braced(v);
}

// The order of parts decides before the order of the installed list: with MariaDB listed ahead of
// MySQL, {"MySQL", "MariaDB"} still returns the MySQL driver. Empty when none fits.
std::string FirstDriver(const std::vector<std::string>& installed, std::initializer_list<std::string_view> parts) {
  for (auto part : parts)
    for (auto& d : installed)
      if (Contains(d, part)) return d;
  return {};
}

std::string DriverList(const std::vector<std::string>& installed) {
  if (installed.empty()) return "none";
  std::string s;
  for (auto& d : installed) s += (s.empty() ? "" : ", ") + d;
  return s;
}

// The driver asked for by name when it is installed, else the first whose
// name says MySQL, then MariaDB.
std::string MySqlDriver(const std::vector<std::string>& installed, std::string_view requested) {
  // A named driver that is not installed is no error: a string written where the driver had
  // another name can still find one.
  if (!requested.empty())
    for (auto& d : installed)
      if (IEquals(d, requested)) return d;
  return FirstDriver(installed, {"MySQL", "MariaDB"});
}

// The driver found for a kind, or the error that says what to install.
std::string RequireDriver(std::string driver, const std::vector<std::string>& installed, std::string_view kind,
                          std::string_view install) {
  if (driver.empty())
    Raise(err::kProviderNotFound, "ADODB.Connection",
          "No " + std::string(kind) + " ODBC driver is installed (unixODBC lists: " + DriverList(installed) + "). " +
              std::string(install));
  return driver;
}

void AppendValue(std::string& out, std::string_view key, std::string_view value) {
  out += key;
  out += '=';
  out += OdbcValue(value);
  out += ';';
}

// A pair the target gives, left out when it has no value.
void AppendPair(std::string& out, std::string_view key, std::string_view value) {
  if (!value.empty()) AppendValue(out, key, value);
}

}  // namespace

std::vector<ConnectionPair> ParseConnectionString(std::string_view s) {
  std::vector<ConnectionPair> out;
  ForEachPair(s, [&](std::string_view key, Value value) { out.push_back({std::string(key), std::move(value.text)}); });
  return out;
}

// PWD="abc;UID=me is incomplete: the quote opened before abc is not closed and takes in the rest,
// UID too.
bool ConnectionStringComplete(std::string_view s) {
  bool complete = true;
  ForEachPair(s, [&](std::string_view, const Value& value) { complete = complete && value.closed; });
  return complete;
}

std::string ComposeConnectionString(const std::vector<ConnectionPair>& pairs) {
  std::string out;
  for (const auto& p : pairs) {
    if (NormKey(p.key) == "driver") out += p.key + "=" + Braced(p.value) + ";";
    else AppendValue(out, p.key, p.value);
  }
  return out;
}

std::string ConnectionValue(const std::vector<ConnectionPair>& pairs,
                            std::initializer_list<std::string_view> keys) {
  // The first matching pair of the string wins, whatever the order of keys: for {"Server", "Data
  // Source"}, "Data Source=a;Server=b" gives a. An empty value that matches is returned too and
  // ends the search.
  for (auto& p : pairs) {
    std::string k = NormKey(p.key);
    for (auto want : keys)
      if (k == NormKey(want)) return p.value;
  }
  return {};
}

std::string WithoutDatabase(const std::string& connectionString) {
  auto pairs = ParseConnectionString(connectionString);
  const auto before = pairs.size();
  std::erase_if(pairs, [](const ConnectionPair& p) {
    std::string key = NormKey(p.key);
    return key == "database" || key == "initialcatalog" || key == "db";
  });
  // With nothing removed the caller's text comes back unchanged; composing it again could alter
  // its quoting and drop segments without '='.
  return pairs.size() == before ? connectionString : ComposeConnectionString(pairs);
}

ConnectionTarget ParseTarget(std::string_view text) {
  ConnectionTarget t;
  t.pairs = ParseConnectionString(text);
  const auto& ps = t.pairs;
  std::string provider = ConnectionValue(ps, {"Provider"});
  t.driver = ConnectionValue(ps, {"Driver"});
  std::string lp = ToLower(provider);

  auto serverKeys = [&] {
    t.server = ConnectionValue(ps, {"Server", "Data Source", "Address", "Addr", "Host"});
    t.port = ConnectionValue(ps, {"Port"});
    t.database = ConnectionValue(ps, {"Database", "Initial Catalog", "DB"});
    t.user = ConnectionValue(ps, {"UID", "User Id", "User", "User Name"});
    t.password = ConnectionValue(ps, {"PWD", "Password"});
  };

  // MSDASQL is only the bridge to ODBC, so such a string is judged by its Driver, like one that
  // names no provider.
  if (!provider.empty() && !IStartsWith(lp, "msdasql")) {
    if (IStartsWith(lp, "microsoft.jet.oledb") || IStartsWith(lp, "microsoft.ace.oledb")) {
      t.kind = DatabaseKind::Access;
      t.provider = provider;
      t.filePath = ConnectionValue(ps, {"Data Source"});
    } else if (IStartsWith(lp, "sqloledb") || IStartsWith(lp, "sqlncli") || IStartsWith(lp, "msoledbsql")) {
      t.kind = DatabaseKind::SqlServer;
      t.provider = "SQLOLEDB.1";
      serverKeys();
      std::string integrated = ToLower(ConnectionValue(ps, {"Integrated Security"}));
      std::string trusted = ToLower(ConnectionValue(ps, {"Trusted_Connection"}));
      t.integratedSecurity = integrated == "sspi" || integrated == "true" || integrated == "yes" ||
                             trusted == "yes" || trusted == "true";
    } else if (IStartsWith(lp, "oraoledb.oracle") || IStartsWith(lp, "msdaora")) {
      t.kind = DatabaseKind::Oracle;
      t.provider = "OraOLEDB.Oracle.1";
      // Oracle's Data Source names a database service, which OdbcConnectionString writes as DBQ;
      // it is kept as the server.
      t.server = ConnectionValue(ps, {"Data Source", "dbq"});
      t.user = ConnectionValue(ps, {"User Id", "UID", "User"});
      t.password = ConnectionValue(ps, {"Password", "PWD"});
      t.database = ConnectionValue(ps, {"Database"});
    } else {
      t.provider = provider;
    }
  } else if (!t.driver.empty()) {
    t.provider = "MSDASQL.1";
    std::string ld = ToLower(t.driver);
    // The tests look for a part of the name, so that versions and variants of a driver are taken
    // alike: "MariaDB Unicode" and "MySQL ODBC" both give MySQL.
    if (Contains(ld, "access") || Contains(ld, "*.mdb")) {
      t.kind = DatabaseKind::Access;
      t.filePath = ConnectionValue(ps, {"Dbq", "Data Source", "DefaultDir"});
    } else if (Contains(ld, "mysql") || Contains(ld, "mariadb")) {
      t.kind = DatabaseKind::MySQL;
      serverKeys();
    } else if (Contains(ld, "sql server") || Contains(ld, "freetds") || Contains(ld, "sql native")) {
      t.kind = DatabaseKind::SqlServer;
      serverKeys();
      std::string trusted = ToLower(ConnectionValue(ps, {"Trusted_Connection", "Integrated Security"}));
      t.integratedSecurity = trusted == "yes" || trusted == "true" || trusted == "sspi";
    } else if (Contains(ld, "oracle")) {
      t.kind = DatabaseKind::Oracle;
      t.server = ConnectionValue(ps, {"DBQ", "Server", "Data Source"});
      t.user = ConnectionValue(ps, {"UID", "User Id"});
      t.password = ConnectionValue(ps, {"PWD", "Password"});
    }
  }
  // Stored paths may use either separator.
  if (!t.filePath.empty()) t.filePath = ReplaceAll(t.filePath, "\\", "/");
  return t;
}

std::string QuoteConnectionValue(std::string_view value, bool odbcBraces) {
  // The ODBC form uses braces, the other one double quotes. There a;b becomes "a;b" and a"b
  // becomes "a""b"; blanks at either end also need the quotes, as a plain value is trimmed when
  // read.
  if (odbcBraces) return OdbcValue(value);
  if (value.find_first_of(";\"'") == std::string_view::npos && Trim(value).size() == value.size())
    return std::string(value);
  return Concat({"\"", ReplaceAll(value, "\"", "\"\""), "\""});
}

namespace {

// Where each password value of a text stands: from after "key=" and its
// blanks to its end (the ';', the end of the text, or past its closing quote
// or brace). A password key is any key ending in "pwd", "passwd" or
// "password", in any case ("PWD", "Password", "Jet OLEDB:Database Password").
struct ValueSpan {
  std::size_t begin, end;
};
std::vector<ValueSpan> PasswordValueSpans(std::string_view s) {
  std::vector<ValueSpan> spans;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t keyLen = 0;
    // Keys are looked for at each position, not just at the start of a pair: this finds the end of
    // "Database Password", and a pair quoted inside a driver's message.
    for (std::string_view key : {std::string_view("password"), std::string_view("passwd"), std::string_view("pwd")})
      if (i + key.size() <= s.size() && IEquals(s.substr(i, key.size()), key)) {
        keyLen = key.size();
        break;
      }
    if (keyLen) {
      std::size_t j = i + keyLen;
      while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
      // Without the '=' it is just a word, as in "password expired", and the search moves on by
      // one character.
      if (j < s.size() && s[j] == '=') {
        std::size_t v = j + 1;
        while (v < s.size() && (s[v] == ' ' || s[v] == '\t')) ++v;
        std::size_t end = v;
        // The unquoted reader stops at ';'; quoted and braced ones consume their closer.
        ReadValue(s, end);
        spans.push_back({v, end});
        // Goes on after the value, so a password that itself contains "pwd=" is not taken for a
        // second one.
        i = end;
        continue;
      }
    }
    ++i;
  }
  return spans;
}

bool IsBlank(std::string_view s) {
  for (char c : s)
    if (!IsAsciiSpace(c)) return false;
  return true;
}

constexpr std::string_view kMask = "********";

}  // namespace

std::string MaskPasswords(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t at = 0;
  for (auto& sp : PasswordValueSpans(s)) {
    out.append(s.substr(at, sp.begin - at));
    std::string_view value = s.substr(sp.begin, sp.end - sp.begin);
    // A blank password stays blank, which shows that none was given. The mask has a fixed length
    // and tells nothing of the password's.
    if (IsBlank(value)) out.append(value);
    else out.append(kMask);
    at = sp.end;
  }
  out.append(s.substr(at));
  return out;
}

std::string RestoreMaskedPasswords(std::string_view edited, std::string_view original) {
  std::vector<std::string_view> kept;
  for (auto& sp : PasswordValueSpans(original)) {
    std::string_view value = original.substr(sp.begin, sp.end - sp.begin);
    // Raw stretches are kept, quotes or braces included, so they fit back as they stood. Blank
    // ones are left out because MaskPasswords does not mask them.
    if (!IsBlank(value)) kept.push_back(value);
  }
  if (kept.empty()) return std::string(edited);
  std::string out;
  std::size_t at = 0, k = 0;
  for (auto& sp : PasswordValueSpans(edited)) {
    std::string_view value = edited.substr(sp.begin, sp.end - sp.begin);
    if (IsBlank(value)) continue;
    // The nth password that is not blank is matched with the nth kept one; when the edit added
    // more, the last kept one serves for the rest.
    std::string_view kept1 = kept[std::min(k, kept.size() - 1)];
    // Counted before the test for the mask, so a newly typed password uses up its place: with a
    // and b kept, a new first one leaves b for the second.
    ++k;
    if (Trim(value) != kMask) continue;
    out.append(edited.substr(at, sp.begin - at));
    out.append(kept1);
    // Blanks the user left after the asterisks stay where they were.
    std::size_t trail = value.find_last_not_of(" \t");
    out.append(value.substr(trail + 1));
    at = sp.end;
  }
  out.append(edited.substr(at));
  return out;
}

std::string MaskSecret(std::string_view text, std::string_view secret) {
  std::string masked = MaskPasswords(text);
  // A driver may repeat the password without its key, so it is also replaced on its own. One under
  // four characters is not: a single letter would be replaced all through the message.
  if (secret.size() >= 4) masked = ReplaceAll(masked, secret, "********");
  return masked;
}

std::string FindMySqlOdbcDriver(std::string_view requested) { return MySqlDriver(InstalledOdbcDrivers(), requested); }

std::string WithMatchedRowCounts(std::string_view odbc) {
  std::string out;
  std::int64_t option = 0;
  std::vector<ConnectionPair> pairs;
  for (auto& p : ParseConnectionString(odbc)) {
    // OPTION is taken out and written once at the end; of several the last counts, and one that is
    // no number counts as 0.
    if (NormKey(p.key) == NormKey("OPTION")) option = platform::ParseInt(p.value).value_or(0);
    else if (!p.value.empty()) pairs.push_back(std::move(p));
  }
  // The bit of value 2 makes the MySQL driver count the rows a statement matched, not just those
  // it changed. The other bits stay: 1 becomes 3, 3 stays 3, and no OPTION gives 2.
  pairs.push_back({"OPTION", platform::IntToText(option | 2)});
  return ComposeConnectionString(pairs);
}

std::string OdbcConnectionString(const ConnectionTarget& t, const std::vector<std::string>& installed) {
  std::string out;
  // Appends the string's remaining pairs. The list has to hold each spelling serverKeys reads, or
  // a server or password would be written a second time.
  auto passThrough = [&](std::initializer_list<std::string_view> known) {
    for (auto& p : t.pairs) {
      std::string k = NormKey(p.key);
      bool skip = false;
      for (auto kk : known)
        if (k == NormKey(kk)) skip = true;
      if (!skip) AppendPair(out, p.key, p.value);
    }
  };
  switch (t.kind) {
    case DatabaseKind::MySQL: {
      std::string driver =
          RequireDriver(MySqlDriver(installed, t.driver), installed, "MySQL or MariaDB",
                        "Install the MariaDB ODBC driver (package odbc-mariadb) and register it with odbcinst.");
      out = "DRIVER=" + Braced(driver) + ";";
      AppendPair(out, "SERVER", t.server);
      AppendPair(out, "PORT", t.port);
      AppendPair(out, "DATABASE", t.database);
      AppendPair(out, "UID", t.user);
      AppendPair(out, "PWD", t.password);
      passThrough({"Driver", "Server", "Data Source", "Address", "Addr", "Host", "Port", "Database",
                   "Initial Catalog", "DB", "UID", "User Id", "User", "User Name", "PWD", "Password"});
      // Text crosses the driver as UTF-8, whatever the server's own default.
      if (ConnectionValue(t.pairs, {"CHARSET"}).empty()) out += "CHARSET=utf8mb4;";
      return out;
    }
    case DatabaseKind::SqlServer: {
      if (t.integratedSecurity)
        Raise(err::kUnspecified, "Microsoft OLE DB Provider for SQL Server",
              "Windows authentication (Integrated Security=SSPI) is not available on this system. "
              "Give the database a SQL Server user name and password.");
      std::string driver = RequireDriver(FirstDriver(installed, {"FreeTDS", "SQL Server"}), installed, "SQL Server",
                                         "Install FreeTDS (package tdsodbc) and register it with odbcinst.");
      std::string server = t.server, port = t.port;
      // SQL Server's own form "host,port" is split, since the ODBC string has a key for each:
      // "db1,1444" gives db1 and 1444, ahead of any Port pair.
      if (auto comma = server.find(','); comma != std::string::npos) {
        port = std::string(Trim(std::string_view(server).substr(comma + 1)));
        server = std::string(Trim(std::string_view(server).substr(0, comma)));
      }
      if (IEquals(server, "(local)") || server == "." || IEquals(server, "localhost")) server = "127.0.0.1";
      // 1433 is SQL Server's usual port. A named instance such as db1\SALES is not given it: its
      // port is its own, and AppendPair leaves the empty key out.
      if (port.empty() && server.find('\\') == std::string::npos) port = "1433";
      out = "DRIVER=" + Braced(driver) + ";";
      AppendPair(out, "SERVER", server);
      AppendPair(out, "PORT", port);
      AppendPair(out, "DATABASE", t.database);
      AppendPair(out, "UID", t.user);
      AppendPair(out, "PWD", t.password);
      out += "ClientCharset=UTF-8;";
      return out;
    }
    case DatabaseKind::Oracle: {
      std::string driver =
          RequireDriver(FirstDriver(installed, {"Oracle"}), installed, "Oracle",
                        "Install Oracle's ODBC driver (Instant Client ODBC) and register it with odbcinst.");
      out = "DRIVER=" + Braced(driver) + ";";
      AppendPair(out, "DBQ", t.server);
      AppendPair(out, "UID", t.user);
      AppendPair(out, "PWD", t.password);
      return out;
    }
    default:
      // A file database would end here too: it is opened by its path and has no ODBC string.
      Raise(err::kProviderNotFound, "ADODB.Connection",
            "Provider cannot be found. It may not be properly installed.");
  }
}

}  // namespace platform::ado
