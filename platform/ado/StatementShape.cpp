/*
 * Recognises a few fixed statement shapes by matching text at their start and end rather than
 * parsing SQL. InsertTarget is the gate: OwnTable, InsertColumns and UnnamedInsert call it first,
 * and only OwnTable goes on to try a delete when it refuses. An empty result means "not
 * recognised", so a caller has to treat it as the cautious case. Keywords must match in case and
 * spacing, and the returned views point into the caller's text, which must outlive them.
 */
#include "platform/ado/StatementShape.h"

#include "platform/runtime/Text.h"

namespace platform::ado {

std::string_view InsertTarget(std::string_view sql) {
  constexpr std::string_view kInsert = "INSERT INTO ", kValues = " VALUES (";
  const auto values = sql.rfind(kValues);
  // The position check keeps the subtraction below from going under zero: in "INSERT INTO VALUES
  // (?)" the two keywords share a space. The first character after the opening parenthesis that is
  // not "?", "," or a space must be the final ")", so a literal, a nested call or a second row is
  // refused.
  if (!sql.starts_with(kInsert) || values == std::string_view::npos || values <= kInsert.size() ||
      !sql.ends_with(')') || sql.find_first_not_of("?, ", values + kValues.size()) != sql.size() - 1)
    return {};
  const std::string_view into = sql.substr(kInsert.size(), values - kInsert.size());
  const auto end = into.find_first_of(" (");
  if (end == std::string_view::npos) return into;
  // Between the table and the values, a column list and nothing else.
  const std::string_view names = into.substr(end);
  // A quoted table name with a space ends up here too: the rest then starts inside the name, not
  // with " (", and the statement counts as unrecognised.
  if (!names.starts_with(" (") || !names.ends_with(')')) return {};
  return into.substr(0, end);
}

std::string_view OwnTable(std::string_view sql) {
  if (auto t = InsertTarget(sql); !t.empty()) return t;
  constexpr std::string_view kDelete = "DELETE FROM ", kWhere = " WHERE ";
  if (!sql.starts_with(kDelete)) return {};
  sql.remove_prefix(kDelete.size());
  const auto end = sql.find(' ');
  if (end == std::string_view::npos) return sql;
  const std::string_view rest = sql.substr(end);
  // The word is refused wherever it stands, even inside a column name, because a subquery could
  // read another table.
  if (!rest.starts_with(kWhere) || IFind(rest, "SELECT") != std::string::npos) return {};
  return sql.substr(0, end);
}

std::vector<std::string> InsertColumns(std::string_view sql) {
  std::vector<std::string> out;
  const std::string_view table = InsertTarget(sql);
  if (table.empty()) return out;
  std::size_t at = sql.find(table) + table.size();
  if (!sql.substr(at).starts_with(" (")) return out;
  at += 2;
  std::string name;
  for (; at < sql.size(); ++at) {
    const char c = sql[at];
    if (c == '`' || c == '"' || c == '[') {
      const char close = c == '[' ? ']' : c;
      for (++at; at < sql.size(); ++at) {
        if (sql[at] == close) {
          if (close != ']' && at + 1 < sql.size() && sql[at + 1] == close) {
            name += close;  // a doubled quote inside the name
            ++at;
            continue;
          }
          break;
        }
        name += sql[at];
      }
      continue;
    }
    if (c == ',' || c == ')') {
      out.push_back(std::string(Trim(name)));
      name.clear();
      if (c == ')') break;
      continue;
    }
    if (c != ' ') name += c;
  }
  return out;
}

std::string UnnamedInsert(std::string_view sql) {
  const std::string_view table = InsertTarget(sql);
  if (table.empty() || InsertColumns(sql).empty()) return {};
  // Without the names the parameters bind in the table's own column order, so the caller's values
  // must match that order and number.
  return "INSERT INTO " + std::string(table) + std::string(sql.substr(sql.rfind(" VALUES (")));
}

bool SameTable(std::string_view a, std::string_view b) {
  auto bare = [](std::string_view n) {
    // The length check keeps a lone quote character from counting as both ends of a pair.
    const bool quoted = n.size() >= 2 && ((n.front() == '`' && n.back() == '`') ||
                                          (n.front() == '"' && n.back() == '"') || (n.front() == '[' && n.back() == ']'));
    return quoted ? n.substr(1, n.size() - 2) : n;
  };
  return IEquals(bare(a), bare(b));
}

std::string StripTrailingSemicolons(std::string_view sql) {
  std::string s(Trim(sql));
  while (!s.empty() && (s.back() == ';' || IsAsciiSpace(s.back()))) s.pop_back();
  return s;
}

}  // namespace platform::ado
