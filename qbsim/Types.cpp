// The simulator's table of record types, read from the response layouts it
// answers with. A `<Name>QueryRs` layout whose record is `<Name>Ret` is a
// record type: a list when the record carries a ListID, a transaction when it
// carries a TxnID. A combined query (`EntityQueryRs`, whose records are other
// types' records) makes those types a family that shares one set of names.
// What the layouts cannot say stands here: the queries answered from other
// records, and the types whose layout carries no ID of their own.
#include "qbsim/Types.h"

#include <deque>
#include <map>
#include <set>
#include <string>

#include "qbsim/Engine.h"
#include "qbxml_templates/QbxmlTemplates.h"

namespace QbSim {

using QbxmlTemplates::LayoutField;
using QbxmlTemplates::LayoutResponse;
using QbxmlTemplates::QbxmlTemplate;
using QbxmlTemplates::TemplateEdition;

namespace {

// Queries QuickBooks answers from other records, not record types of their
// own: the deleted-record logs, the payments waiting for deposit, a payee's
// bills to pay, and the summary of every transaction.
const char* const kViews[] = {"ListDeleted", "TxnDeleted", "ReceivePaymentToDeposit", "BillToPay",
                              "Transaction"};

// Stored list types whose layout has no ListID: a custom field's definition
// is known by its owner and name (the company file gives it an ID of its own).
const TypeInfo kWithoutListId[] = {{"DataExtDef", false, false, "DataExtDef"}};

struct Table {
  std::vector<TypeInfo> types;
  std::deque<std::string> text;  // the names the types point into
};

std::deque<LayoutResponse>& Extras() {
  static std::deque<LayoutResponse> extras;
  return extras;
}

bool IsView(std::string_view name) {
  for (auto v : kViews)
    if (name == v) return true;
  return false;
}

std::string_view Base(std::string_view name, std::string_view suffix) {
  if (name.size() <= suffix.size() || name.substr(name.size() - suffix.size()) != suffix) return {};
  return name.substr(0, name.size() - suffix.size());
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// The layouts in the order they are read: the US template's, the non-US
// template's, then those a test added.
std::vector<const LayoutResponse*> Played() {
  std::vector<const LayoutResponse*> out;
  for (auto edition : {TemplateEdition::US, TemplateEdition::Canada})
    for (const auto& r : QbxmlTemplate::Get(edition).Responses()) out.push_back(&r);
  for (const auto& r : Extras()) out.push_back(&r);
  return out;
}

Table Build() {
  Table t;
  auto keep = [&t](std::string_view s) {
    t.text.emplace_back(s);
    return t.text.back().c_str();
  };
  const auto played = Played();
  // A combined query's records: each type's family.
  std::map<std::string, std::string, std::less<>> familyOf;
  for (const LayoutResponse* rs : played) {
    std::string_view query = Base(rs->name, "QueryRs");
    if (query.empty() || IsView(query)) continue;
    for (const LayoutField& rec : rs->records) {
      std::string_view type = Base(rec.name, "Ret");
      if (!type.empty() && type != query && rec.Child("ListID")) familyOf.emplace(type, query);
    }
  }
  std::vector<TypeInfo> lists, txns;
  std::set<std::string, std::less<>> seen;
  for (const LayoutResponse* rs : played) {
    std::string_view query = Base(rs->name, "QueryRs");
    if (query.empty() || IsView(query) || seen.count(query)) continue;
    for (const LayoutField& rec : rs->records) {
      if (Base(rec.name, "Ret") != query) continue;
      const bool list = rec.Child("ListID") != nullptr;
      if (!list && !rec.Child("TxnID")) break;
      seen.emplace(query);
      const char* name = keep(query);
      if (!list) {
        txns.push_back({name, true, false, ""});
        break;
      }
      auto family = familyOf.find(query);
      if (family == familyOf.end())
        lists.push_back({name, false, rec.Child("IsActive") != nullptr, name});
      else
        lists.push_back({name, false, rec.Child("IsActive") != nullptr, keep(Lower(family->second)),
                         keep(family->second)});
      break;
    }
  }
  for (const TypeInfo& fixed : kWithoutListId)
    if (!seen.count(fixed.name)) lists.push_back(fixed);
  t.types = std::move(lists);
  t.types.insert(t.types.end(), txns.begin(), txns.end());
  return t;
}

Table& Current() {
  static Table table = Build();
  return table;
}

}  // namespace

const std::vector<TypeInfo>& AllTypes() { return Current().types; }

const TypeInfo* FindType(std::string_view name) {
  for (auto& t : Current().types)
    if (name == t.name) return &t;
  return nullptr;
}

std::vector<const TypeInfo*> QueryTypes(std::string_view q) {
  std::vector<const TypeInfo*> out;
  for (auto& t : Current().types)
    if (q == t.name || (t.family && q == t.family)) out.push_back(&t);
  return out;
}

const LayoutField* ExtraRecordLayout(std::string_view retName) {
  for (const auto& r : Extras())
    for (const auto& rec : r.records)
      if (rec.name == retName) return &rec;
  return nullptr;
}

ExtraLayout::ExtraLayout(const LayoutResponse& response) {
  Current();
  Extras().push_back(response);
  Current() = Build();
}

ExtraLayout::~ExtraLayout() {
  Extras().pop_back();
  try {
    Current() = Build();
  } catch (...) {
    // Nothing may escape a destructor; the templates read when the table was first built, so none fails here.
  }
}

}  // namespace QbSim
