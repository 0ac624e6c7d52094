#pragma once
// Comparing sync databases by their rows: every row of a table as text,
// sorted, so that two databases hold the same data when these agree table by
// table.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dunmere_rt/common/modGeneralInfo.h"
#include "platform/ado/Ado.h"
#include "platform/runtime/Text.h"
#include "qbsim/QbSim.h"
#include "tools/roworacle/RowOracle.h"

namespace dunmere_rt::testing {

using Rows = std::vector<std::string>;

inline Rows TableRows(platform::ado::Connection& c, const std::string& table) {
  auto rs = platform::ado::Recordset::Create();
  rs->Open("SELECT * FROM " + c.QuoteIdentifier(table), c.shared_from_this());
  Rows out;
  for (; !rs->Eof(); rs->MoveNext()) {
    std::string row;
    auto& fields = rs->Fields();
    for (long i = 0; i < fields.Count(); ++i) {
      platform::Variant v = fields.Item(i).Value();
      row += (v.IsNull() || v.IsEmpty() ? std::string("<null>") : v.ToString()) + "|";
    }
    out.push_back(row);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// How often `what` stands in `text` (records of one type in a dump).
inline long Occurrences(const std::string& text, const std::string& what) {
  long n = 0;
  for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

inline std::shared_ptr<platform::ado::Connection> OpenDb(const std::string& path) {
  auto c = platform::ado::Connection::Create();
  c->Open(modGeneralInfo::GetAccessConnectString(path));
  return c;
}

// The history row's time of a table: "<none>" without a row.
inline std::string History(platform::ado::Connection& c, const std::string& table) {
  auto rs = platform::ado::Recordset::Create();
  rs->Open("SELECT ModifiedDate FROM history WHERE TableName = '" + table + "'", c.shared_from_this());
  if (rs->Eof()) return "<none>";
  platform::Variant v = rs->Fields().Item(0L).Value();
  return v.IsNull() ? "<null>" : v.ToString();
}

// The first table whose rows differ between the two databases, "" when none.
// The history rows and the error log tell when, not what.
inline std::string FirstDifference(const std::string& a, const std::string& b) {
  auto ca = OpenDb(a), cb = OpenDb(b);
  auto names = ca->TableNames();
  std::sort(names.begin(), names.end());
  for (const auto& t : names) {
    if (platform::IEquals(t, "history") || platform::IEquals(t, "error_table")) continue;
    Rows ra = TableRows(*ca, t), rb = TableRows(*cb, t);
    if (ra != rb)
      return t + " (" + std::to_string(ra.size()) + " rows against " + std::to_string(rb.size()) + ")";
  }
  return "";
}

// How the database differs from what the company file says it must hold
// after a load of every table (and after a refresh of them): one line per
// table, none when every row landed.
inline std::vector<std::string> CompanyDifferences(const std::string& company, platform::ado::Connection& db) {
  roworacle::Options o;
  // Read with the company's connection, not as records.
  o.skip = {"companyactivity", "preferences"};
  return roworacle::Compare(roworacle::FromCompany(company), db, o);
}
inline std::vector<std::string> CompanyDifferences(const std::string& company, const std::string& dbFile) {
  return CompanyDifferences(company, *OpenDb(dbFile));
}
// How the database differs from the company file by the strict oracle: row
// for row, value for value, and in the names it keeps of list records; empty
// when not. `loaded`: the record tables a run loaded, when it did not load
// them all (the names are compared in every table).
inline std::string StrictDifferences(const std::string& company, platform::ado::Connection& db,
                                     const std::set<std::string>& loaded = {}) {
  roworacle::Options o;
  o.skip = {"companyactivity", "preferences"};
  o.loaded = loaded;
  const std::string dump = QbSim::Dump(company);
  std::string out;
  for (const auto& l : roworacle::Compare(roworacle::FromDump(dump), db, o)) out += l + "\n";
  for (const auto& l : roworacle::CompareValues(roworacle::ValuesFromDump(dump), db, o)) out += l + "\n";
  for (const auto& l : roworacle::CompareNames(roworacle::NamesFromDump(dump), db, o)) out += l + "\n";
  return out;
}
// The tables a run's output lists (a line per table: its name, a tab, its status).
inline std::vector<std::string> TablesListed(const std::string& out) {
  std::vector<std::string> tables;
  for (std::size_t at = 0; at < out.size();) {
    std::size_t end = out.find('\n', at);
    std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (auto tab = line.find('\t'); tab != std::string::npos) tables.push_back(line.substr(0, tab));
    at = end == std::string::npos ? out.size() : end + 1;
  }
  return tables;
}
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

}  // namespace dunmere_rt::testing
