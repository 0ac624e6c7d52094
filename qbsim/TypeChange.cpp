// A record given another type of its list, as a user does it in QuickBooks'
// windows: an item in its edit window, a term in Edit Terms, an other name
// made a customer, a vendor or an employee in the Other Names list. QuickBooks'
// SDK has no request for it, so it is a call of the library (and a command
// of the tool), not a request the engine answers.
//
// The record stays the same: its ListID, name, place in the list, active
// status, custom fields and the fields both types have are kept, and it gets
// what a new record of its new type is given (a customer's balances and job
// status); its TimeModified and EditSequence move, so a refresh meets it
// again, now answered by its new type's query (and by its list's combined
// query under its new type's Ret). Nothing is logged as deleted: to
// QuickBooks the record of the old type was never deleted, and every
// transaction that named it names it still.
#include <algorithm>

#include "qbsim/Engine.h"
#include "qbsim/QbSim.h"
#include "qbsim/Writer.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"
#include "qbxml_templates/QbxmlTemplates.h"

namespace QbSim {

namespace xml = platform::xml;

namespace {

// The changes of type the edit windows offer, and the fields the new type
// holds under another name. An item: a service to a non-inventory part or
// an other charge and back, a non-inventory part to an inventory part; any
// other (an inventory part back, a group, a discount) is refused. A term:
// standard to date driven and back, the days it falls due (and its discount
// days) read as the day of the month and back. An other name: to a customer,
// a vendor or an employee, its address that type's own (an employee has no
// address block), never back.
struct TypeChange {
  std::string_view from, to;
  std::vector<std::pair<std::string_view, std::string_view>> renamed;  // (old element, new element)
};

const TypeChange* FindChange(std::string_view from, std::string_view to) {
  static const TypeChange kChanges[] = {
      {"ItemService", "ItemNonInventory", {}},
      {"ItemService", "ItemOtherCharge", {}},
      {"ItemNonInventory", "ItemService", {}},
      {"ItemOtherCharge", "ItemService", {}},
      {"ItemNonInventory", "ItemInventory", {}},
      {"StandardTerms", "DateDrivenTerms", {{"StdDueDays", "DayOfMonthDue"}, {"StdDiscountDays", "DiscountDayOfMonth"}}},
      {"DateDrivenTerms", "StandardTerms", {{"DayOfMonthDue", "StdDueDays"}, {"DiscountDayOfMonth", "StdDiscountDays"}}},
      {"OtherName", "Customer", {{"OtherNameAddress", "BillAddress"}, {"OtherNameAddressBlock", "BillAddressBlock"}}},
      {"OtherName", "Vendor", {{"OtherNameAddress", "VendorAddress"}, {"OtherNameAddressBlock", "VendorAddressBlock"}}},
      {"OtherName", "Employee", {{"OtherNameAddress", "EmployeeAddress"}}},
  };
  for (const auto& c : kChanges)
    if (c.from == from && c.to == to) return &c;
  return nullptr;
}

// A day of the month a date-driven term can name, from a standard term's
// days: due on receipt (no days) is due on the first, and days past the
// month's end are due on its last day.
void AsDayOfMonth(pugi::xml_node ret, const char* name) {
  auto n = xml::Child(ret, name);
  if (!n) return;
  std::int64_t day = std::clamp<std::int64_t>(platform::ParseInt(n.text().get()).value_or(1), 1, 31);
  n.text().set(platform::IntToText(day).c_str());
}

// Copies `src` into `dst` as far as the layout of `dst`'s type holds it: an
// aggregate keeps the children its layout has.
void CopyKept(pugi::xml_node dst, pugi::xml_node src, const QbxmlTemplates::LayoutField& layout,
              const std::string& country) {
  for (auto c : xml::ChildElements(src)) {
    const QbxmlTemplates::LayoutField* field = LayoutChild(layout, c.name(), country);
    if (!field) continue;
    if (!field->IsAggregate() || c.first_child().type() != pugi::node_element) {
      dst.append_copy(c);
      continue;
    }
    CopyKept(dst.append_child(c.name()), c, *field, country);
  }
}

struct AccountPick {
  std::string id, name;
};

// An account of the type, the first one in the list; none when the company has none.
std::optional<AccountPick> FirstAccountOf(CompanyFile& file, std::string_view accountType,
                                          std::string_view preferredId = {}) {
  std::optional<AccountPick> first;
  Stmt s(file.db(), "SELECT id, name, xml FROM records WHERE type='Account' ORDER BY name COLLATE NOCASE, rowid");
  while (s.Step()) {
    pugi::xml_document d;
    if (!xml::Parse(d, s.Text(2)).ok || ChildValue(d.document_element(), "AccountType") != accountType) continue;
    AccountPick a{s.Text(0), s.Text(1)};
    if (a.id == preferredId) return a;
    if (!first) first = a;
  }
  return first;
}

void AppendRef(pugi::xml_node ret, const char* name, const AccountPick& a) {
  auto r = ret.append_child(name);
  r.append_child("ListID").text().set(a.id.c_str());
  r.append_child("FullName").text().set(a.name.c_str());
}

// A non-inventory part's sales and purchase fields as an inventory part
// holds them, on the record itself; the purchase side's expense account
// stays its cost of goods sold account when it is one.
std::string FlattenForInventory(pugi::xml_node ret, pugi::xml_node part) {
  std::string expenseAccount;
  const bool oneSided = std::string_view(part.name()) == "SalesOrPurchase";
  for (auto c : xml::ChildElements(part)) {
    std::string_view n = c.name();
    const char* to = nullptr;
    if (oneSided) to = n == "Desc" ? "SalesDesc" : n == "Price" ? "SalesPrice" : n == "AccountRef" ? "IncomeAccountRef" : nullptr;
    else if (n == "ExpenseAccountRef") expenseAccount = ChildValue(c, "ListID");
    else to = c.name();
    if (!to) continue;
    ret.append_copy(c).set_name(to);
  }
  return expenseAccount;
}

}  // namespace

Answer Engine::ChangeType(const std::string& listId, const std::string& newType) {
  auto row = file_.ById(platform::Trim(listId));
  const TypeInfo* from = row ? FindType(row->type) : nullptr;
  if (!from) return Error(3120, "Object \"" + listId + "\" specified in the request cannot be found.");
  const TypeInfo* to = FindType(newType);
  const std::string refused = "There was an error when saving a " + row->type + " list, element \"" + row->name +
                              "\". QuickBooks error message: ";
  const TypeChange* change = to ? FindChange(from->name, to->name) : nullptr;
  if (!change) return Error(3180, refused + "A record of type " + row->type + " cannot be changed to type " + newType + ".");
  pugi::xml_document d;
  xml::Parse(d, row->xml);
  auto old = d.document_element();
  // An item and its sub-items are of one type: QuickBooks changes neither.
  Stmt children(file_.db(), "SELECT 1 FROM records WHERE parent_id=? LIMIT 1");
  children.Bind(1, row->id);
  if (xml::Child(old, "ParentRef") || children.Step())
    return Error(3180, refused + "A sub-item or an item with sub-items cannot change its type.");
  const QbxmlTemplates::LayoutField* layout = RecordLayout(std::string(to->name) + "Ret", country_);
  if (!layout) return Error(3180, refused + "This edition keeps no records of type " + newType + ".");
  // Its name must be free among the records of its new type's list too.
  if (NameTaken(file_, *to, row->name, row->id))
    return Error(3100, "The name \"" + row->name + "\" of the list element is already in use.");

  pugi::xml_document nd;
  auto ret = nd.append_child((std::string(to->name) + "Ret").c_str());
  const bool inventory = std::string_view(to->name) == "ItemInventory";
  std::string expenseAccount;
  for (auto c : xml::ChildElements(old)) {
    std::string_view n = c.name();
    if (inventory && (n == "SalesOrPurchase" || n == "SalesAndPurchase")) {
      expenseAccount = FlattenForInventory(ret, c);
      continue;
    }
    auto renamed = std::find_if(change->renamed.begin(), change->renamed.end(), [&](const auto& r) { return r.first == n; });
    const std::string name(renamed != change->renamed.end() ? renamed->second : n);
    if (const QbxmlTemplates::LayoutField* field = LayoutChild(*layout, name, country_)) {
      if (field->IsAggregate() && c.first_child().type() == pugi::node_element)
        CopyKept(ret.append_child(name.c_str()), c, *field, country_);
      else
        ret.append_copy(c).set_name(name.c_str());
    }
  }
  if (inventory) {
    // An inventory part needs the accounts a non-inventory part has not:
    // the cost of goods sold and the asset its stock is carried in. It
    // starts with none in stock.
    auto cogs = FirstAccountOf(file_, "CostOfGoodsSold", expenseAccount);
    auto asset = FirstAccountOf(file_, "OtherCurrentAsset");
    if (!cogs || !asset)
      return Error(3180, refused + "An inventory part needs a cost of goods sold account and an asset account.");
    AppendRef(ret, "COGSAccountRef", *cogs);
    AppendRef(ret, "AssetAccountRef", *asset);
    for (const char* q : {"QuantityOnHand", "QuantityOnOrder", "QuantityOnSalesOrder"})
      ret.append_child(q).text().set("0");
    ret.append_child("AverageCost").text().set("0.00");
  }
  if (std::string_view(to->name) == "DateDrivenTerms") {
    // It falls due on a day of the month, which a date-driven term must name.
    if (!xml::Child(ret, "DayOfMonthDue")) ret.append_child("DayOfMonthDue").text().set("1");
    AsDayOfMonth(ret, "DayOfMonthDue");
    AsDayOfMonth(ret, "DiscountDayOfMonth");
  }
  FillNewListRecord(ret, *to, country_);
  Writer w(*this, file_, now_, *to);
  w.Touch(ret);
  OrderRecord(ret, country_);
  if (auto tooLong = RefuseTooLong(ret, {}, country_, online_)) return *tooLong;
  file_.Put(ret, *to);
  Answer a;
  a.body = Serialize(ret);
  return a;
}

std::string ChangeType(const std::string& path, const std::string& listId, const std::string& newType) {
  auto f = CompanyFile::Open(path);
  SessionState session;
  Engine engine(*f, session);
  Txn t(f->db(), true);
  engine.Refresh();
  Answer a = engine.ChangeType(listId, newType);
  if (a.code != 0) platform::Raise(platform::vb::kInvalidProcedureCall, "qbsim", a.message);
  t.Commit();
  return a.body;
}

}  // namespace QbSim
