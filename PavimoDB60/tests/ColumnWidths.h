#pragma once
// What every column of a sync database must hold: for each element of the
// response layouts that states its longest text, the column it lands in and
// that length (whichever edition sent it), and the system tables' full names
// and company-file path. Walked from the layouts themselves, so a test can
// hold any database of any kind against QuickBooks' own limits.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "Pavimo60/dbwriter/SchemaDialect.h"
#include "PavimoDB60/ServerSchema.h"
#include "platform/ado/Ado.h"
#include "platform/runtime/Text.h"
#include "qbxml_templates/QbxmlTemplates.h"

namespace PavimoDB60::testing {

struct WidthNeed {
  std::string table, column;
  int chars = 0;
};

namespace width_detail {
using QbxmlTemplates::ClassifyField;
using QbxmlTemplates::FieldKind;
using QbxmlTemplates::LayoutField;

inline void Need(std::vector<WidthNeed>& out, const std::string& table, std::string column, const LayoutField& f) {
  if (auto n = f.WidestLength(); n && *n > 0) out.push_back({table, std::move(column), *n});
}

inline void Reference(std::vector<WidthNeed>& out, const SchemaDialect& d, bool access, const std::string& table,
                      const LayoutField& ref) {
  std::string r = access ? ref.name : ShortenName(d, ref.name, kReferenceLimit);
  for (const char* child : {"ListID", "FullName"})
    if (const LayoutField* c = ref.Child(child)) Need(out, table, r + "_" + child, *c);
}

inline int LongestFullName(const QbxmlTemplates::QbxmlTemplate& t) {
  int longest = 0;
  for (const auto& r : t.Responses())
    for (const auto& rec : r.records)
      if (const LayoutField* f = rec.Child("FullName")) longest = std::max(longest, f->WidestLength().value_or(0));
  return longest;
}
}  // namespace width_detail

// Access: the table names of the Access walk; servers: the server walk's.
inline std::vector<WidthNeed> WidthNeeds(QbxmlTemplates::TemplateEdition edition, DatabaseType kind,
                                         const std::function<bool(std::string_view)>& namesCatalogueRow) {
  using namespace width_detail;
  const auto& t = QbxmlTemplates::QbxmlTemplate::Get(edition);
  const SchemaDialect& d = DialectFor(kind);
  const bool access = kind == Access2000;
  auto tables = access ? QbxmlTemplates::DeriveAccessTables(t) : QbxmlTemplates::DeriveServerTables(t, namesCatalogueRow);
  std::vector<WidthNeed> out;
  for (const auto& dt : tables) {
    const LayoutField& rec = *dt.record;
    const std::string& table = dt.name;
    for (const auto& f : rec.children) {
      if (f.name.empty()) continue;
      const bool ref = f.name.ends_with("Ref");
      if (dt.kind != QbxmlTemplates::DerivedTable::Kind::Main) {
        if (ref) Reference(out, d, access, table, f);
        else if (!f.name.ends_with("Ret") && !f.IsAggregate())
          Need(out, table, access ? f.name : DetailColumnName(d, f.name), f);
        continue;
      }
      switch (ClassifyField(f)) {
        case FieldKind::Address:
          for (const auto& s : f.children)
            if (!s.name.empty())
              Need(out, table, (access ? f.name : ShortenName(d, f.name, kAddressLimit)) + "_" + s.name, s);
          break;
        case FieldKind::Reference: Reference(out, d, access, table, f); break;
        case FieldKind::Plain:
          if (!f.IsAggregate()) Need(out, table, access ? f.name : FieldName(MainColumnName(d, f.name)), f);
          break;
        default: break;
      }
    }
  }
  const int fullName = LongestFullName(t);
  for (const char* index : {"entity", "items", "terms"}) out.push_back({index, "FullName", fullName});
  out.push_back({access ? "History" : "history", "QBWFile",
                 int(kind == Oracle ? kOracleVarcharLength : kCompanyPathLength)});
  return out;
}

// The needs a database fails: "table.column holds N characters, QuickBooks
// sends up to M". `column` gives a column's description, nullopt where the
// table has no such column (an element the schema keeps no column for).
inline std::vector<std::string> NarrowColumns(
    const std::vector<WidthNeed>& needs,
    const std::function<std::optional<platform::ado::ColumnInfo>(const std::string&, const std::string&)>& column) {
  std::vector<std::string> out;
  for (const auto& n : needs) {
    auto c = column(n.table, n.column);
    if (!c || c->cls == platform::ado::TypeClass::LongText) continue;
    if (c->cls != platform::ado::TypeClass::Text) continue;  // a number or date the element's text converts to
    if (c->definedSize >= n.chars) continue;
    out.push_back(n.table + "." + n.column + " holds " + platform::IntToText(c->definedSize) +
                  " characters, QuickBooks sends up to " + platform::IntToText(n.chars) + " (" + c->declaredType +
                  ")");
  }
  return out;
}

// A column lookup over the tables of a live connection (names without regard
// to case), each table's columns read once.
inline auto LiveColumns(platform::ado::Connection& c) {
  auto cache = std::make_shared<std::map<std::string, std::vector<platform::ado::ColumnInfo>, platform::ILess>>();
  auto names = c.TableNames();
  std::set<std::string, platform::ILess> present(names.begin(), names.end());
  return [&c, cache, present](const std::string& table,
                              const std::string& column) -> std::optional<platform::ado::ColumnInfo> {
    if (!present.count(table)) return std::nullopt;
    auto it = cache->find(table);
    if (it == cache->end()) it = cache->emplace(table, c.Columns(table)).first;
    for (const auto& col : it->second)
      if (platform::IEquals(col.name, column)) return col;
    return std::nullopt;
  };
}

// A column lookup over the CREATE TABLE statements of a schema, for the kinds
// no server of runs here: each column as its declared type describes it.
inline auto StatementColumns(std::span<const SchemaStatement> statements) {
  auto tables = std::make_shared<std::map<std::string, std::vector<platform::ado::ColumnInfo>, platform::ILess>>();
  for (const auto& st : statements) {
    if (!st.IsTable()) continue;
    const std::string& sql = st.sql;
    auto open = sql.find('('), close = sql.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    auto& cols = (*tables)[st.table];
    int depth = 0;
    std::size_t start = open + 1;
    auto take = [&](std::size_t end) {
      std::string_view def = platform::Trim(std::string_view(sql).substr(start, end - start));
      auto gap = def.find(' ');
      if (gap == std::string_view::npos) return;
      std::string_view rest = platform::Trim(def.substr(gap));
      cols.push_back(platform::ado::ColumnFromDeclaredType(FieldName(def.substr(0, gap)), rest.substr(0, rest.find(' '))));
    };
    for (std::size_t i = open + 1; i < close; ++i) {
      if (sql[i] == '(') ++depth;
      else if (sql[i] == ')') --depth;
      else if (sql[i] == ',' && depth == 0) {
        take(i);
        start = i + 1;
      }
    }
    take(close);
  }
  return [tables](const std::string& table, const std::string& column) -> std::optional<platform::ado::ColumnInfo> {
    auto it = tables->find(table);
    if (it == tables->end()) return std::nullopt;
    for (const auto& col : it->second)
      if (platform::IEquals(col.name, column)) return col;
    return std::nullopt;
  };
}

}  // namespace PavimoDB60::testing
