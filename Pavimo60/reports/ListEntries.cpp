/*
 * Runs a QuickBooks list query and hands the answer back in one of two ways. GetByActiveStatus
 * asks for the chosen fields, and ParseQueryRs then cuts the response text into records and fills
 * a table of strings by column and record, without building objects. GetFirst keeps a parsed
 * answer instead, and GetNext turns its records into list objects one at a time. Both ways need
 * the list type set beforehand, and both write the same count. Outside callers reach the members
 * by name through a dispatch table.
 */
#include "Pavimo60/reports/ListEntries.h"

#include <pugixml.hpp>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/DataExtensionDefinition.h"
#include "Pavimo60/company/DataExtensionDefinitions.h"
#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/namelists/ListCollection.h"
#include "Pavimo60/reports/LightScan.h"
#include "Pavimo60/session/ByNameArgs.h"
#include "Pavimo60/session/QbxmlRules.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvListObject.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using platform::Variant;
using platform::VariantArray;
namespace ls = lightscan;

namespace {

// The customer reader the walk fills each record with.
constexpr const char* kWalkClass = "Pavimo60.Customer";

// Relies on the seven custom codes being consecutive, both for this range test and for
// ValueReader, which subtracts voFldCustom1 to get a slot from 0 to 6.
bool IsCustomCode(std::int32_t c) { return c >= voFldCustom1 && c <= voFldCustom7; }
// These fields answer with a nested reference, so Take reads the FullName inside the element and
// not its whole content. A code added between the two ends of the range gets the same treatment.
bool IsReferenceCode(std::int32_t c) { return c >= voFldCustType && c <= voFldCustSalesRep; }

// Read from the session at every call, so the answer follows the connection in use at that moment.
bool AtLeast4() { return SessionState::Current().SessionQBXMLVersionNumber >= QbVersion(4); }

}  // namespace

bool detail::IsLet(const platform::DispatchArgs& a) { return !a.Get(0, "value").IsMissing(); }

// Code and message are written for a refusal and otherwise left alone, so a caller has to clear
// them first, as ParseQueryRs does. A true result means status 0 with rsAt at the "<" of the
// response element.
bool detail::OpenResponse(std::string_view s, const std::string& rsTag, std::size_t& rsAt, std::int32_t& code,
                          std::string& message) {
  // The tag is passed without its closing ">", because the response element carries its status as
  // attributes after the name.
  rsAt = s.find(rsTag);
  if (rsAt == ls::npos) return false;
  auto status = ls::ReadStatus(s, rsAt);
  if (status.code == 0) return true;
  if (!StatusSucceeded(status.code)) {
    code = status.code;
    message = std::move(status.message);
  }
  return false;
}

// A single number becomes a list of one, while a missing or Empty value gives an empty list, which
// as Fields means no columns at all.
std::vector<std::int32_t> FieldCodesFrom(const Variant& v) {
  std::vector<std::int32_t> codes;
  if (v.Type() == platform::VarType::Array) {
    for (const auto& e : v.ToArray()) codes.push_back(e.ToLong());
  } else if (!v.IsMissing() && !v.IsEmpty()) {
    codes.push_back(v.ToLong());
  }
  return codes;
}

Variant FieldCodesTo(const std::vector<std::int32_t>& codes) {
  VariantArray a;
  for (auto c : codes) a.push_back(Variant(c));
  return Variant(std::move(a));
}

// The outer array runs over the columns and the inner ones over the records: two fields and three
// records give two arrays of three strings. After an empty answer the columns are still there,
// with no strings in them.
Variant FieldValuesTo(const FieldValueTable& values) {
  VariantArray cols;
  cols.reserve(values.size());
  for (const auto& col : values) {
    VariantArray recs;
    recs.reserve(col.size());
    for (const auto& s : col) recs.push_back(Variant(s));
    cols.push_back(Variant(std::move(recs)));
  }
  return Variant(std::move(cols));
}

std::shared_ptr<ListEntries> ListEntries::Create() {
  EnsureLibraryStarted();
  // The constructor is private, which rules out std::make_shared; the pointer is wrapped by hand.
  return std::shared_ptr<ListEntries>(new ListEntries());
}
// Constructor and destructor are defined here because the header only declares pugi::xml_document,
// and a unique_ptr needs the complete type to delete it.
ListEntries::ListEntries() = default;
ListEntries::~ListEntries() = default;

// Made at first use and then kept, so that decoding many values shares one document.
pugi::xml_document& ListEntries::Doc() {
  if (!doc_) doc_ = std::make_unique<pugi::xml_document>();
  return *doc_;
}

std::string ListEntries::FieldTag(std::int32_t code) { return ListCollection::FieldElementName(code); }

// The same word builds the request name and finds the response element, so the two cannot drift
// apart when the list type stays unchanged between them.
std::string ListEntries::ListTag() const { return modQBObjLib::EnumToXMLTag(listType_, voeListType); }

// Gives the custom columns their field names in the order of the company's definitions, counting
// those assigned to this kind of record. With definitions A for customers, B for vendors and C for
// customers, a customer list gets A in slot 0 and C in slot 1, so voFldCustom2 reads C.
void ListEntries::CollectCustomFieldNames() {
  // Old names go first, or a query for another list type would still match the fields of the
  // previous one.
  for (auto& n : customNames_) n.clear();
  std::int32_t objectType = listType_ == voListCustomers ? voObjectTypeCustomer
                            : listType_ == voListVendors ? voObjectTypeVendor
                            : listType_ == voListItems   ? voObjectTypeItem
                                                         : 0;
  // Other list types, and a session without a company or definitions, leave all names empty;
  // TakeCustomField skips empty names, so those columns stay blank.
  if (objectType == 0) return;
  auto company = PavimoGlobals::Company();
  if (!company) return;
  auto defs = company->CustomFields();
  if (!defs) return;
  std::size_t slot = 0;
  for (const auto& def : *defs) {
    if (slot == 7) break;  // seven custom-field columns; later definitions have none
    if (def && def->AssignedTos()->Contains(objectType)) customNames_[slot++] = def->Name();
  }
}

// The result is 0 even when QuickBooks refuses the query, so callers have to look at StatusCode to
// tell a refusal from an empty list.
std::int32_t ListEntries::GetByActiveStatus(std::int32_t ActiveStatus, std::int32_t MaxReturned) {
  if (listType_ == 0) platform::Raise(err::kListTypeNotSet, src::kListEntries, msg::kListTypeNotSet);
  const std::string tag = ListTag();
  const std::string status = modQBObjLib::EnumToText(ActiveStatus, voeActiveStatus);
  auto b = xmlBldr::Create();
  b->NewClear();
  std::string response;
  if (!AtLeast4()) {
    // Before version 4 the request does not name the wanted elements. The parser picks the asked
    // fields out of whatever comes back, so both branches end in the same table.
    response = b->XMLQuerySingleExecute(tag + "QueryRq", status, "ActiveStatus", MaxReturned, 0);
  } else {
    const std::string query = tag + "QueryRq";
    // qbXML fixes the order of elements in a request: the limit and the status filter come before
    // the IncludeRetElement entries, and OwnerID comes last.
    b->OpenAggregateOnly(query);
    if (MaxReturned > 0) b->CreateElement("MaxReturned", platform::IntToText(MaxReturned));
    b->CreateElement("ActiveStatus", status);
    for (auto code : fields_) {
      // Items may answer with FullName or with Name, and ValueReader accepts either for this
      // column, so both are requested.
      if (code == voFldFullName) {
        b->CreateElement("IncludeRetElement", "FullName");
        if (listType_ == voListItems) b->CreateElement("IncludeRetElement", "Name");
      } else if (code == voFldItemType || code == voFldEntityType) {
      } else if (code == voFldItemSalesDesc) {
        // The description sits in different elements depending on the kind of item. This list has
        // to cover the names that ValueReader::Child reads for the same code, or the column stays
        // blank.
        for (const char* e : {"SalesDesc", "ItemDesc", "SalesOrPurchase", "SalesAndPurchase"})
          b->CreateElement("IncludeRetElement", e);
      } else if (IsCustomCode(code)) {
        // Asking for one custom column switches the whole property on, even if the caller left it
        // off. The elements themselves are written once, after the loop, however many custom
        // columns there are.
        includeCustomFields_ = true;
      } else if (code == voFldItemPrice) {
        for (const char* e : {"SalesPrice", "SalesOrPurchase", "SalesAndPurchase"})
          b->CreateElement("IncludeRetElement", e);
      } else {
        b->CreateElement("IncludeRetElement", FieldTag(code));
      }
    }
    if (includeCustomFields_) {
      CollectCustomFieldNames();
      b->CreateElement("IncludeRetElement", "DataExtRet");
      // Custom fields belong to owner 0 in qbXML, and data extensions come back only for the
      // owners a request names.
      b->CreateElement("OwnerID", "0");
    }
    b->EndAggregate(std::string_view(query));
    response = b->XMLSendToQB();
  }
  ParseQueryRs(response);
  return 0;
}

namespace {

bool SelfClosing(std::string_view tag) { return tag.size() >= 2 && tag.substr(tag.size() - 2) == "/>"; }

// One record of an answer: its opening tag and where its content lies.
struct RecordSpan {
  // The tag is a view into the response text, so a span must not outlive that text.
  std::string_view tag;
  std::size_t begin, end;
};

// The records of the response element that starts at `first`, each by its
// tag and content. A list of one kind of record names the first record's tag
// for all; one of several kinds (items, entities) reads each record's own.
std::vector<RecordSpan> RecordSpans(std::string_view s, ls::Tag first, bool variedTags) {
  std::vector<RecordSpan> records;
  ls::Tag tag = first;
  // An answer without a further tag starts at the end of the text, so the loop does not run and
  // the list is empty.
  std::size_t pos = first.found() ? first.at : s.size();
  while (tag.found() && pos < s.size()) {
    // A self-closing record has no content and gets no row; the search moves on to the tag after
    // it.
    if (SelfClosing(tag.text)) {
      pos = tag.after();
      tag = ls::NextTag(s, pos);
      continue;
    }
    if (tag.text.substr(0, 2) == "</") break;  // the end of the response element
    // With one kind of record the tag stays that of the first record, so this search jumps
    // straight to the next one and ends the loop when none is left.
    std::size_t at = s.find(tag.text, pos);
    if (at == ls::npos) break;
    std::size_t begin = at + tag.text.size();
    std::size_t end = ls::Find(s, ls::ClosingTag(tag.text), begin);
    // A record cut off before its closing tag is dropped, and the complete ones before it are
    // kept.
    if (end == ls::npos) break;
    records.push_back({tag.text, begin, end});
    // The closing tag is one character longer than the opening one because of its slash:
    // "<CustomerRet>" has 13 characters and "</CustomerRet>" has 14.
    pos = end + tag.text.size() + 1;
    if (variedTags) tag = ls::NextTag(s, pos);
  }
  return records;
}

// Fills the value columns of the asked field codes from the records of one
// answer, record by record and child element by child element.
class ValueReader {
 public:
  // Fields, values and names are held by reference and must outlive the reader. The opening tags
  // and custom slots are worked out once here, so that reading a record needs no new lookup per
  // column.
  ValueReader(std::string_view s, const std::vector<std::int32_t>& fields, FieldValueTable& values,
              const std::string (&customNames)[7], bool includeCustomFields, bool itemList, pugi::xml_document& doc)
      : s_(s), fields_(fields), values_(values), customNames_(customNames), itemList_(itemList), doc_(doc),
        open_(fields.size()), customSlot_(fields.size(), -1) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      open_[i] = "<" + ListEntries::FieldTag(fields[i]) + ">";
      if (includeCustomFields && IsCustomCode(fields[i])) customSlot_[i] = fields[i] - voFldCustom1;
      if (fields[i] == voFldItemType && itemTypeCol_ < 0) itemTypeCol_ = int(i);
      if (fields[i] == voFldEntityType && entityTypeCol_ < 0) entityTypeCol_ = int(i);
    }
  }

  // Every column must already have a row r, because cells are written by index without a check.
  void Read(std::size_t r, const RecordSpan& rec) {
    // The type of an item or entity is its record's tag ("<ItemServiceRet>": "Service").
    itemType_.clear();
    if (itemTypeCol_ >= 0) {
      // Five characters go at the front for "<Item" and four at the back for "Ret>", so 16
      // characters less 9 leave the 7 of "Service".
      if (rec.tag.size() > 9) itemType_ = std::string(rec.tag.substr(5, rec.tag.size() - 9));
      values_[itemTypeCol_][r] = itemType_;
    } else if (entityTypeCol_ >= 0 && rec.tag.size() > 5) {
      // Entity tags have no common prefix, so one character goes at the front and four at the
      // back: "<CustomerRet>" gives "Customer".
      values_[entityTypeCol_][r] = std::string(rec.tag.substr(1, rec.tag.size() - 5));
    }
    std::size_t c = rec.begin;
    while (c + 1 < rec.end) {
      auto child = ls::NextTag(s_, c, rec.end);
      if (!child.found()) break;
      if (SelfClosing(child.text)) {
        c = child.after();  // an empty element holds no value
        continue;
      }
      const std::size_t cb = child.after();
      // Turns "<Name>" into "</Name>" by dropping the first character and putting "</" in front.
      close_.assign("</").append(child.text.substr(1));
      std::size_t ce = ls::Find(s_, close_, cb, rec.end);
      if (ce == ls::npos) break;
      Child(r, child.text, cb, ce);
      // Jumping past the closing tag keeps the walk on direct children; nested elements are
      // reached through Inside.
      c = ce + close_.size();
    }
  }

 private:
  // An element that was not found decodes to an empty string, so a missing value blanks the cell
  // and raises nothing.
  std::string Decode(ls::Span sp) const {
    return sp.found() ? ls::Decode(s_.substr(sp.begin, sp.size()), doc_) : std::string();
  }
  // An element inside the child between cb and ce.
  ls::Span Inside(std::string_view elem, std::size_t cb, std::size_t ce) const {
    return ls::Inside(s_, platform::Concat({"<", elem, ">"}), cb, ce, ce);
  }

  // One child element (its content between cb and ce) of record r: the
  // columns that read it from inside or under other names first, then the
  // first column of its own tag.
  void Child(std::size_t r, std::string_view tag, std::size_t cb, std::size_t ce) {
    const std::string_view name = tag.substr(1, tag.size() - 2);
    const ls::Span whole = cb < ce ? ls::Span{cb, ce} : ls::Span{};
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      std::string& cell = values_[i][r];
      // Cases that continue are finished with their column and let later columns read the same
      // child, so a description and a price can both come from one SalesAndPurchase. Cases that
      // break go on to the comparison with the column's own tag.
      switch (fields_[i]) {
        case voFldItemSalesDesc:
          if (name == "SalesDesc" || name == "ItemDesc") cell = Decode(whole);
          else if (name == "SalesAndPurchase") cell = Decode(Inside("SalesDesc", cb, ce));
          else if (name == "SalesOrPurchase") cell = Decode(Inside("Desc", cb, ce));
          continue;
        case voFldItemPrice:
          if (name == "SalesPrice") cell = Decode(whole);
          else if (name == "SalesAndPurchase") cell = Decode(Inside("SalesPrice", cb, ce));
          else if (name == "SalesOrPurchase") cell = PriceOrPercent(cb, ce);
          continue;
        case voFldItemType: cell = itemType_; continue;
        case voFldFullName:
          if (itemList_) {
            // If a record has both elements, the one that comes later in the text stays in the
            // cell.
            if (name == "FullName" || name == "Name") cell = Decode(whole);
            continue;
          }
          break;
        default: break;
      }
      if (tag == open_[i]) {
        Take(r, i, whole, cb, ce);
        // A field asked for twice fills its first column here. Custom columns lose nothing by the
        // return, since TakeCustomField goes through all columns itself.
        return;
      }
    }
  }

  // An item priced as a share of another shows its percentage with a sign: a PricePercent of 5.0
  // becomes "5.0%".
  std::string PriceOrPercent(std::size_t cb, std::size_t ce) const {
    auto price = Inside("Price", cb, ce);
    return price.found() ? Decode(price) : Decode(Inside("PricePercent", cb, ce)) + "%";
  }

  // The child is column i's own element.
  void Take(std::size_t r, std::size_t i, ls::Span whole, std::size_t cb, std::size_t ce) {
    const auto code = fields_[i];
    if (IsCustomCode(code)) TakeCustomField(r, cb, ce);
    else if (IsReferenceCode(code)) values_[i][r] = Decode(Inside("FullName", cb, ce));
    else values_[i][r] = Decode(whole);
  }

  // A custom field's value goes to every column of the slot its name has.
  void TakeCustomField(std::size_t r, std::size_t cb, std::size_t ce) {
    const std::string extName = Decode(Inside("DataExtName", cb, ce));
    std::string extValue;
    bool valueRead = false;
    for (int k = 0; k < 7; ++k) {
      if (customNames_[k].empty() || customNames_[k] != extName) continue;
      // The value is decoded at most once, and only after a name has matched, since most of the
      // work for an unwanted field would be wasted.
      if (!valueRead) extValue = Decode(Inside("DataExtValue", cb, ce)), valueRead = true;
      for (std::size_t i = 0; i < fields_.size(); ++i)
        if (customSlot_[i] == k) values_[i][r] = extValue;
    }
  }

  std::string_view s_;
  const std::vector<std::int32_t>& fields_;
  FieldValueTable& values_;
  const std::string (&customNames_)[7];
  const bool itemList_;
  pugi::xml_document& doc_;
  std::vector<std::string> open_;  // each column's opening tag
  std::vector<int> customSlot_;    // each custom column's slot, else -1
  int itemTypeCol_ = -1, entityTypeCol_ = -1;
  std::string itemType_;  // the current record's
  std::string close_;     // one buffer for every child's closing tag
};

}  // namespace

void ListEntries::ParseQueryRs(std::string_view s) {
  statusCode_ = 0;
  statusMessage_.clear();
  count_ = 0;
  // The old table goes before the answer is examined, so an early return leaves empty columns and
  // a count of 0, not the previous query's rows.
  values_.assign(fields_.size(), {});
  const bool itemList = listType_ == voListItems;
  ValueReader reader(s, fields_, values_, customNames_, includeCustomFields_, itemList, Doc());
  // The response element and its status: 1 is an empty answer, any other
  // refusal is kept so that no caller takes it for an empty list.
  std::size_t rsAt = 0;
  if (!detail::OpenResponse(s, platform::Concat({"<", ListTag(), "QueryRs"}), rsAt, statusCode_, statusMessage_)) return;
  // Starting one past the "<" of the response element makes the next tag found the first record.
  // Items and entities mix several record tags in one answer, so theirs are read one by one.
  const auto records = RecordSpans(s, ls::NextTag(s, rsAt + 1), itemList || listType_ == voListEntity);
  if (records.empty()) return;
  // The columns get their final size before the first Read. The reader sees it because it holds
  // the table by reference.
  for (auto& col : values_) col.assign(records.size(), {});
  for (std::size_t r = 0; r < records.size(); ++r) reader.Read(r, records[r]);
  // Set last, so that a count above 0 means filled columns of that length.
  count_ = std::int32_t(records.size());
}

// Starts a new walk over records of every active status and returns the first one. A new call
// discards the document of the previous walk.
std::shared_ptr<pvListObject> ListEntries::GetFirst(std::int32_t MaxReturned) {
  if (listType_ == 0) platform::Raise(err::kListTypeNotSet, src::kListEntries, msg::kListTypeNotSet);
  auto b = xmlBldr::Create();
  b->NewClear();
  std::string response = b->XMLQuerySingleExecute(ListTag() + "QueryRq", "All", "ActiveStatus", MaxReturned, 0);
  if (!walkDoc_) walkDoc_ = std::make_unique<pugi::xml_document>();
  walkDoc_->reset();
  // pugixml copies the buffer here, so the nodes stay valid after the local response string is
  // gone.
  walkDoc_->load_buffer(response.data(), response.size(), pugi::parse_default, pugi::encoding_utf8);
  count_ = 0;
  cursor_ = 0;
  // Counts elements and passes over other nodes; GetNext has to use the same test, or its
  // positions would not agree with the count.
  if (auto rs = FirstResponseElement(*walkDoc_))
    for (auto c = rs.first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element) ++count_;
  return GetNext();
}

std::shared_ptr<pvListObject> ListEntries::GetNext() {
  // Without a GetFirst, or after the last record, the result is null. With three records the
  // cursor hands out 0, 1 and 2 and stops at 3.
  if (!walkDoc_ || cursor_ >= count_) return nullptr;
  // The record is looked up again from the first child at each call, so nothing but the cursor has
  // to be remembered between calls.
  auto rs = FirstResponseElement(*walkDoc_);
  std::int32_t i = 0;
  pugi::xml_node node;
  for (auto c = rs.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && i++ == cursor_) {
      node = c;
      break;
    }
  // Every record is read by the customer reader, whatever the list.
  auto object = platform::ClassFactory::Instance().CreateAs<pvListObject>(kWalkClass);
  if (!object) platform::vb::RaiseVb(platform::vb::kObjectDoesntSupport, src::kListEntries);
  object->FromDom(node);
  // Moves on after the record has been read, so an exception from FromDom leaves the cursor where
  // it was and the next call tries the same record.
  ++cursor_;
  return object;
}

namespace {

using namespace byname;
using detail::IsLet;

const platform::DispatchTable<ListEntries>& Table() {
  using A = const platform::DispatchArgs&;
  // Built once, at the first call by name, and shared by all instances; the entries therefore take
  // the object as an argument and keep none.
  static const auto table = [] {
    platform::DispatchTable<ListEntries> t;
    detail::AddEntryMembers(t, "ListType", &ListEntries::ListType, &ListEntries::SetListType);
    t.Add("IncludeCustomFields", [](ListEntries& e, A a) {
      // A call with a value sets the property first and then returns it like a plain read.
      if (IsLet(a)) e.SetIncludeCustomFields(a.Get(0, "value").ToBool());
      return Variant(e.IncludeCustomFields());
    });
    t.Add("GetByActiveStatus", [](ListEntries& e, A a) {
      return Variant(e.GetByActiveStatus(Long(a, 0, "ActiveStatus"), Long(a, 1, "MaxReturned")));
    });
    t.Add("GetFirst", [](ListEntries& e, A a) { return ObjectOrNothing(e.GetFirst(Long(a, 0, "MaxReturned"))); });
    t.Add("GetNext", [](ListEntries& e, A) { return ObjectOrNothing(e.GetNext()); });
    return t;
  }();
  return table;
}

}  // namespace

Variant ListEntries::Invoke(std::string_view member, const platform::DispatchArgs& args) {
  return Table().Invoke(*this, member, args);
}

}  // namespace Pavimo60
