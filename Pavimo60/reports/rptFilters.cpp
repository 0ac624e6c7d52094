/*
 * Holds the filters of a report and converts them to and from request XML. Name filters select
 * either by a type code or by lists of names and IDs, while the transaction type filter is a plain
 * list of codes. rptFilters creates each of its five filters on first access and passes Clear and
 * Write on to them. A filter with nothing set writes no element.
 */
#include "Pavimo60/reports/rptFilters.h"

#include <cstring>

#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/session/pvIdList.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"

namespace Pavimo60 {

namespace {
constexpr platform::ErrNum kOnlyOneWithChildren = platform::HResult(0x80040640u);

// Returns a reference to the member pointer itself, so later calls give the same object until the
// pointer is replaced.
template <class T>
const std::shared_ptr<T>& Made(std::shared_ptr<T>& p) {
  if (!p) p = std::make_shared<T>();
  return p;
}
}  // namespace

const std::shared_ptr<pvIdList>& rptNameFilter::ListIds() {
  if (!listIds_) listIds_ = pvIdList::Create();
  return listIds_;
}
const std::shared_ptr<pvIdList>& rptNameFilter::FullNames() {
  if (!fullNames_) fullNames_ = pvIdList::Create();
  return fullNames_;
}

// Resetting the type matters as much as emptying the lists, because a type left set would make
// Write ignore names added later.
void rptNameFilter::Clear() {
  FullNames()->Clear();
  ListIds()->Clear();
  typeFilter_ = 0;
  withChildren_ = false;
}

// A type filter wins over the names: when one is set, only the type is written and both lists are
// passed over. The class filter has no type element, so it goes straight to the lists.
void rptNameFilter::Write(xmlBldr& b) {
  if (typeElement_ && typeFilter_ != 0) {
    b.OpenAggregateOnly(aggregate_);
    b.CreateElement(typeElement_, modQBObjLib::EnumToXMLTag(typeFilter_, typeTable_));
    b.EndAggregate(aggregate_);
    return;
  }
  if (FullNames()->Count() == 0 && ListIds()->Count() == 0) return;
  b.OpenAggregateOnly(aggregate_);
  auto list = [&](pvIdList& l, const char* plain, const char* children) {
    int n = 0;
    for (const auto& e : l) {
      // The count runs only when children are included. The first entry brings n to 1 and is
      // written; a second in the same list brings it to 2 and raises.
      if (withChildren_ && ++n > 1)
        platform::Raise(kOnlyOneWithChildren, "Pavimo", "If WithChildren is specified only one name is allowed");
      b.CreateElement(withChildren_ ? children : plain, e);
    }
  };
  list(*FullNames(), "FullName", "FullNameWithChildren");
  list(*ListIds(), "ListID", "ListIDWithChildren");
  b.EndAggregate(aggregate_);
}

// Adds to what the filter already holds, so call Clear first to read into a used filter. One
// element of a WithChildren kind switches the flag on for the whole filter, and nothing here
// switches it off again.
void rptNameFilter::FromDom(pugi::xml_node obj) {
  for (auto c : obj.children()) {
    if (c.type() != pugi::node_element) continue;
    std::string_view n = c.name();
    std::string text = c.text().get();
    // The null test must come first, since comparing the name with a null typeElement_ is
    // undefined.
    if (typeElement_ && n == typeElement_) typeFilter_ = modQBObjLib::TextToEnum(text, typeTable_);
    else if (n == "ListID") ListIds()->Add(text);
    else if (n == "FullName") FullNames()->Add(text);
    else if (n == "ListIDWithChildren") {
      withChildren_ = true;
      ListIds()->Add(text);
    } else if (n == "FullNameWithChildren") {
      withChildren_ = true;
      FullNames()->Add(text);
    }
  }
}

rptAccountFilter::rptAccountFilter() : rptTypedFilter("ReportAccountFilter", "AccountTypeFilter", voeReportAccountFilters) {}
rptEntityFilter::rptEntityFilter() : rptTypedFilter("ReportEntityFilter", "EntityTypeFilter", voeEntityType) {}
rptItemFilter::rptItemFilter() : rptTypedFilter("ReportItemFilter", "ItemTypeFilter", voeItemType) {}
// The null type element turns off the type branch in both Write and FromDom, so the table number 0
// is not used there.
rptClassFilter::rptClassFilter() : rptNameFilter("ReportClassFilter", nullptr, 0) {}

// Positions are 1-based: with three codes, 3 reads index 2, while 0 and 4 raise.
std::int32_t rptTxnTypeFilter::Item(const platform::Variant& indexKey) const {
  std::int32_t pos = indexKey.ToLong();
  if (pos < 1 || std::size_t(pos) > codes_.size()) platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange);
  return codes_[std::size_t(pos) - 1];
}

// Later codes move down one position, so a loop that removes several should run from the end.
void rptTxnTypeFilter::Remove(const platform::Variant& indexKey) {
  std::int32_t pos = indexKey.ToLong();
  if (pos < 1 || std::size_t(pos) > codes_.size()) platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange);
  codes_.erase(codes_.begin() + (pos - 1));
}

void rptTxnTypeFilter::FromDom(pugi::xml_node obj) {
  for (auto c : obj.children("TxnTypeFilter")) codes_.push_back(modQBObjLib::TextToEnum(c.text().get(), voeTxnType));
}

void rptTxnTypeFilter::Write(xmlBldr& b) const {
  if (codes_.empty()) return;
  b.OpenAggregateOnly("ReportTxnTypeFilter");
  for (auto code : codes_) b.CreateElement("TxnTypeFilter", modQBObjLib::EnumToXMLTag(code, voeTxnType));
  b.EndAggregate("ReportTxnTypeFilter");
}

const std::shared_ptr<rptAccountFilter>& rptFilters::AccountFilter() { return Made(account_); }
const std::shared_ptr<rptEntityFilter>& rptFilters::EntityFilter() { return Made(entity_); }
const std::shared_ptr<rptItemFilter>& rptFilters::ItemFilter() { return Made(item_); }
const std::shared_ptr<rptTxnTypeFilter>& rptFilters::TxnTypes() { return Made(txnTypes_); }
const std::shared_ptr<rptClassFilter>& rptFilters::ClassFilter() { return Made(class_); }

// Empties the filter objects instead of replacing them, so pointers a caller already holds stay
// connected to this set.
void rptFilters::Clear() {
  AccountFilter()->Clear();
  EntityFilter()->Clear();
  ItemFilter()->Clear();
  ClassFilter()->Clear();
  TxnTypes()->Clear();
}

// Going through the accessors creates any filter not yet used, which spares null checks and is why
// this method is not const.
void rptFilters::Write(xmlBldr& b) {
  AccountFilter()->Write(b);
  EntityFilter()->Write(b);
  ItemFilter()->Write(b);
  ClassFilter()->Write(b);
  TxnTypes()->Write(b);
}

}  // namespace Pavimo60
