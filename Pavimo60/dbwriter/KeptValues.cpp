// The values QuickBooks keeps itself. A customer's balance moves whenever an
// invoice, a payment or a credit memo of it is entered, changed or deleted,
// a vendor's with its bills, an account's with every transaction that posts
// to it, and an inventory item's quantities and average cost with every
// purchase, sale, adjustment, build and order of it, yet none of that moves
// the record's TimeModified: an incremental refresh, which asks for the
// records modified since its last run, would never bring the new value. So
// after the changed records are written, the refresh reads every record's ID
// and those values alone (a light query, in large iterator blocks where the
// table is read in blocks) and updates the rows that differ, inside the table
// load's transaction: an answer that does not come whole fails the table's
// refresh like any other part of its load.
#include <map>
#include <optional>

#include "Pavimo60/dbwriter/TableLayout.h"
#include "Pavimo60/dbwriter/WriterState.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/session/QbxmlRules.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/xmlBldr.h"
#include "Pavimo60/dbwriter/modAccess.h"
#include "platform/runtime/Text.h"

namespace Pavimo60::modAccess::detail {

using platform::Variant;
namespace ado = platform::ado;

namespace {

// Whether a value QuickBooks answered differs from the one a row holds, as
// the column keeps it: amounts to the ten-thousandth, other numbers as
// numbers, and a text (the quantities and prices, which their columns keep
// as QuickBooks wrote them) to the letter.
bool Differs(const Variant& now, const Variant& was, const ado::ColumnInfo& column) {
  if (now.IsNull() || was.IsNull()) return now.IsNull() != was.IsNull();
  switch (column.cls) {
    case ado::TypeClass::Currency: return now.ToCurrency() != was.ToCurrency();
    case ado::TypeClass::Integer:
    case ado::TypeClass::Double:
    case ado::TypeClass::Numeric: return now.ToDouble() != was.ToDouble();
    default: return now.ToString() != was.ToString();
  }
}

}  // namespace

void LevelKeptValues(WriterState& st, const std::string& tableName) {
  const std::string table = platform::ToLower(tableName);
  const RecordType* type = FindRecordType(table);
  if (!type || !*type->keptByQuickBooks || !*type->request || !TableExists(st, table)) return;
  auto& session = SessionState::Current();
  // A writer fed with answers by a client that holds no QuickBooks session
  // has nobody to ask.
  if (!session.RequestProcessor) return;

  // The kept values the table has columns for, as the database names them.
  struct Kept {
    std::string element;
    ado::ColumnInfo column;
  };
  std::vector<Kept> kept;
  for (const std::string& element : platform::Split(type->keptByQuickBooks, "; "))
    for (const auto& c : ColumnsOf(st, *st.conn, table))
      if (platform::IEquals(c.name, element)) kept.push_back({element, c});
  if (kept.empty()) return;

  // The rows as they stand.
  std::map<std::string, std::vector<Variant>> rows;
  {
    std::string sql = "SELECT ListID";
    for (const auto& k : kept) sql += ", " + st.conn->QuoteIdentifier(k.column.name);
    auto rs = Recordset::Create();
    rs->Open(sql + " FROM " + QuoteTable(st, table), st.conn, ado::adOpenForwardOnly, ado::adLockReadOnly);
    for (; !rs->Eof(); rs->MoveNext()) {
      Variant id = rs->Fields().Item(0L).Value();
      if (id.IsNull()) continue;
      auto& values = rows[id.ToString()];
      for (long i = 0; i < long(kept.size()); ++i) values.push_back(rs->Fields().Item(i + 1).Value());
    }
    rs->Close();
  }
  if (rows.empty()) return;

  std::string update = "UPDATE " + QuoteTable(st, table) + " SET ";
  for (std::size_t i = 0; i < kept.size(); ++i)
    update += (i ? ", " : "") + st.conn->QuoteIdentifier(kept[i].column.name) + " = ?";
  update += " WHERE ListID = ?";

  const bool online = session.IsQBOnline;
  const bool blocks = type->Has(kLoadInBlocks) && !online &&
                      session.SessionQBXMLVersionNumber >= platform::Currency::FromInt(5);
  const std::string request = type->request;
  std::vector<std::string> asked{"ListID"};
  for (const auto& k : kept) asked.push_back(k.element);
  auto b = xmlBldr::Create();
  std::string iteratorId;
  for (bool first = true;; first = false) {
    b->NewClear();
    if (blocks)
      b->OpenAggregateOnly(request, "NoMetaData", first ? "Start" : "Continue", iteratorId);
    else
      b->OpenAggregateOnly(request);
    if (blocks) b->CreateElement("MaxReturned", platform::IntToText(kKeptValueBlockRecords));
    // Inactive names keep balances too.
    if (!type->Has(kNoActiveStatus)) b->CreateElement("ActiveStatus", "All");
    // The iterator keeps what its start asked for.
    if (first) IncludeOnly(*b, asked);
    b->EndAggregate(request);
    XmlDocumentPtr doc;
    auto response = AskForTable(*b, doc, table, "The values QuickBooks keeps for table " + table + " could not be read",
                                  "LevelKeptValues");
    for (auto ret = response.first_child(); ret; ret = ret.next_sibling()) {
      if (ret.type() != pugi::node_element) continue;
      auto row = rows.find(ret.child("ListID").text().get());
      if (row == rows.end()) continue;  // not written yet: a later load brings it
      std::vector<Variant> params;
      bool differs = false;
      for (std::size_t i = 0; i < kept.size(); ++i) {
        auto e = ret.child(kept[i].element.c_str());
        Variant now = e ? ado::ConvertTextForColumn(platform::Trim(e.text().get()), kept[i].column) : Variant::Null();
        differs = differs || Differs(now, row->second[i], kept[i].column);
        params.push_back(std::move(now));
      }
      if (!differs) continue;
      params.push_back(Variant(row->first));
      Exec(st, update, params);
    }
    if (!blocks) break;
    iteratorId = response.attribute("iteratorID").value();
    if (response.attribute("iteratorRemainingCount").as_llong(0) <= 0 || iteratorId.empty()) break;
  }
}

}  // namespace Pavimo60::modAccess::detail
