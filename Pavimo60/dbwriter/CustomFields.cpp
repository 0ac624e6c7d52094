// The lists of custom-field names by owner kind, from which the numbered
// CustomField columns take their positions.
#include <algorithm>
#include <mutex>

#include "Pavimo60/dbwriter/WriterState.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/dbwriter/modAccess.h"
#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Text.h"

namespace Pavimo60::modAccess {

namespace {
std::mutex g_sourceMu;
std::function<std::vector<CustomFieldDefinition>()> g_source;

// The owner kinds whose tables number custom-field columns, by the name
// QuickBooks assigns a definition to.
std::int32_t OwnerKind(std::string_view assignTo) {
  if (assignTo == "Customer") return voObjectTypeCustomer;
  if (assignTo == "Vendor") return voObjectTypeVendor;
  if (assignTo == "Employee") return voObjectTypeEmployee;
  if (assignTo == "Item") return voObjectTypeItem;
  return 0;
}

// The company's own custom fields (owner "0"), asked of QuickBooks.
std::vector<CustomFieldDefinition> AskQuickBooks() {
  std::vector<CustomFieldDefinition> out;
  auto b = xmlBldr::Create();
  b->NewClear();
  const char* request = RequestOf("DataExtDef");
  b->OpenAggregateOnly(request);
  b->CreateElement("OwnerID", "0");
  b->EndAggregate(request);
  auto doc = b->NewSendRequest();
  if (!doc) return out;
  auto rs = FirstResponseElement(*doc);
  for (auto def = rs.child("DataExtDefRet"); def; def = def.next_sibling("DataExtDefRet")) {
    CustomFieldDefinition d;
    d.name = def.child("DataExtName").text().get();
    for (auto a = def.child("AssignToObject"); a; a = a.next_sibling("AssignToObject"))
      if (auto k = OwnerKind(a.text().get())) d.assignedTo.push_back(k);
    out.push_back(std::move(d));
  }
  return out;
}
}  // namespace

void SetCustomFieldSource(std::function<std::vector<CustomFieldDefinition>()> source) {
  std::lock_guard<std::mutex> lock(g_sourceMu);
  g_source = std::move(source);
}

namespace detail {

// The names of the custom fields by owner kind, in definition order, and the
// session whose definitions they are (asked once per session). Made when
// the thread first writes custom fields, ended with its session.
struct CustomFieldNames {
  std::vector<std::string> items, customers, vendors, employees;
  std::string session;
};

namespace {

CustomFieldNames& NamesOf(WriterState& st) {
  if (!st.customFields) st.customFields = std::make_shared<CustomFieldNames>();
  return *st.customFields;
}

}  // namespace

void LoadCustomFieldNames(WriterState& st) {
  auto& cf = NamesOf(st);
  std::function<std::vector<CustomFieldDefinition>()> source;
  {
    std::lock_guard<std::mutex> lock(g_sourceMu);
    source = g_source;
  }
  std::vector<CustomFieldDefinition> defs;
  if (source) {
    defs = source();
  } else {
    auto& s = SessionState::Current();
    // Without a session there is nobody to ask: the lists keep what they hold.
    if (!s.RequestProcessor || s.SessionTicket.empty()) return;
    std::string session = s.CompanyPath + "|" + s.SessionTicket;
    if (cf.session == session) return;
    try {
      defs = AskQuickBooks();
    } catch (platform::ComponentError& e) {
      LogErrorLine(e.Number, e.Description, "LoadCustomFieldNames", "dataextdef", "", "", "");
      return;
    }
    cf.session = session;
  }
  cf.items.clear();
  cf.customers.clear();
  cf.vendors.clear();
  cf.employees.clear();
  for (const auto& d : defs)
    for (auto kind : d.assignedTo) {
      if (kind == voObjectTypeItem) cf.items.push_back(d.name);
      if (kind == voObjectTypeCustomer) cf.customers.push_back(d.name);
      if (kind == voObjectTypeVendor) cf.vendors.push_back(d.name);
      if (kind == voObjectTypeEmployee) cf.employees.push_back(d.name);
    }
}

// The owner kind's list of custom-field names for the caller's table.
const std::vector<std::string>* CustomFieldList(WriterState& st, bool& items) {
  items = false;
  auto& cf = NamesOf(st);
  const RecordType* type = FindRecordType(st.lastTable);
  switch (type ? type->customFieldOwner : 0) {
    case voObjectTypeItem:
      items = true;
      return &cf.items;
    case voObjectTypeCustomer: return &cf.customers;
    case voObjectTypeVendor: return &cf.vendors;
    case voObjectTypeEmployee: return &cf.employees;
    default: return nullptr;
  }
}

void WriteCustomFieldByName(WriterState& st, const std::vector<std::string>& names, pugi::xml_node dataExt,
                            RowInserter& row, std::string_view table, bool items) {
  auto owner = dataExt.child("OwnerID");
  if (owner && std::string_view(owner.text().get()) != "0") return;  // another application's field
  std::string name = dataExt.child("DataExtName").text().get();
  if (name == "Other1" || name == "Other2" || (!items && name == "Other")) return;
  auto value = dataExt.child("DataExtValue");
  if (!value) return;
  auto it = std::find(names.begin(), names.end(), name);
  if (it == names.end()) return;
  std::string column = "CustomField" + platform::IntToText(std::int64_t(it - names.begin()) + 1);
  SetColumn(st, row, column, value.text().get(), false, table);
}

void WriteRecordCustomField(WriterState& st, pugi::xml_node dataExt, RowInserter& row, std::string_view table) {
  bool items = false;
  const auto* names = CustomFieldList(st, items);
  if (names) WriteCustomFieldByName(st, *names, dataExt, row, table, items);
}

void WriteLineCustomField(WriterState& st, pugi::xml_node dataExt, RowInserter& row, std::string_view table) {
  WriteCustomFieldByName(st, NamesOf(st).items, dataExt, row, table, true);
}

}  // namespace detail
}  // namespace Pavimo60::modAccess
