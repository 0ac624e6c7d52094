/*
 * Holds one owner's custom-field values, keyed by name, and turns a lookup by an unheld name into
 * a new value. Value types a new entry from the session company's definitions: ApplicationFields
 * when the owner ID is not "0", CustomFields when it is. Commit stamps the owner's IDs on the
 * values, lets each write its request into one shared builder, and leaves the run to match answers
 * back through the Committable overrides. Owner type and owner ID therefore have to be set before
 * values are looked up.
 */
#include "Pavimo60/company/DataExtensions.h"

#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/DataExtensionDefinitions.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/session/CommitAnswer.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/KeyedItem.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using platform::Variant;

namespace {

std::shared_ptr<Company> SessionCompany() {
  auto c = SessionState::Current().Company;
  // Without a session there are no definitions to type a new value by.
  if (!c) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet, src::kDataExtensions);
  return c;
}

}  // namespace

std::shared_ptr<DataExtensions> DataExtensions::Create() { return std::make_shared<DataExtensions>(); }

DataExtensions::DataExtensions() = default;

std::shared_ptr<pvErrors> DataExtensions::Errors() {
  if (!errors_) errors_ = pvErrors::Create();
  return errors_;
}

// Values already made keep their old type until Commit stamps the new one on them.
void DataExtensions::SetOwnerType(std::int32_t code) { ownerType_ = IsItemKindObjectType(code) ? voObjectTypeItem : code; }

std::shared_ptr<DataExtension> DataExtensions::Add(const std::string& Name) {
  auto v = DataExtension::Create();
  v->SetOwnerType(ownerType_);
  v->SetOwnerId(ownerId_);
  v->SetName(Name);
  members_.Add(v, Name);
  return v;
}

bool DataExtensions::ItemExists(const Variant& key) const {
  return platform::HasItemAt(members_, key);
}

// Owner type -1 passes without a look at the definition; otherwise one matching assigned type is
// enough, and a definition with none raises.
void DataExtensions::CheckAssigned(const DataExtensionDefinition& def) const {
  if (ownerType_ == -1) return;
  auto types = const_cast<DataExtensionDefinition&>(def).AssignedTos();
  for (std::int32_t i = 1; i <= types->Count(); ++i) {
    std::int32_t t = types->Item(i);
    // The stored type may be the folded item code, so a definition assigned to just one item kind
    // still matches: owner 45 accepts an assigned type of 49.
    if (t == ownerType_ || (ownerType_ == voObjectTypeItem && IsItemKindObjectType(t))) return;
  }
  platform::Raise(err::kDataExtNotDefined, src::kDataExtensions, msg::kDataExtNotDefined);
}

std::shared_ptr<DataExtension> DataExtensions::Value(const Variant& key) {
  // A held value returns before the session is touched, so reading it needs no open company.
  if (ItemExists(key)) return platform::ItemAt(members_, key);
  // Only text can name a new value; a number that matches no position has nothing to create.
  if (!key.IsString())
    platform::Raise(err::kInvalidDataExtIndex, src::kDataExt, msg::kInvalidDataExtIndex);
  std::string name = key.ToString();
  auto company = SessionCompany();
  if (ownerId_ != "0") {
    auto defs = company->ApplicationFields();
    // Tested before Add, so an undefined name leaves no value behind.
    if (!defs->ItemExists(Variant(name)))
      platform::Raise(err::kDataExtNotDefined, src::kDataExtensions, msg::kDataExtNotDefined);
    auto def = defs->Item(Variant(name));
    auto v = Add(name);
    v->SetDataType(def->DataType());
    // The value stays in the collection when the check refuses it.
    CheckAssigned(*def);
    return v;
  }
  auto defs = company->CustomFields();
  auto v = Add(name);
  v->SetDataType(defs->ItemExists(Variant(name)) ? defs->Item(Variant(name))->DataType()
                                                 : qbDataExtTypeSTR255TYPE);
  // An invoice's QuickBooks fields exist on every invoice: setting one is a
  // modify (or delete), never an add.
  if (ownerType_ == -1 || ownerType_ == voObjectTypeInvoice) v->SetObjectState(voObjectStateClean);
  return v;
}

std::shared_ptr<pvDataExtension> DataExtensions::Item(const Variant& key) { return Value(key); }

bool DataExtensions::Validate() {
  // Nothing is checked here: the call drops the errors left on each value and reports success.
  for (const auto& v : members_) v->Errors()->Clear();
  return true;
}

std::string DataExtensions::CommitKey(std::size_t position) const { return members_.Item(position)->Name(); }

pvErrors& DataExtensions::CommitErrors(std::size_t position) { return *members_.Item(position)->Errors(); }

// The run calls this back with the position that Commit passed to Sent.
void DataExtensions::CommitAccepted(std::size_t position, const CommitAnswer& a) {
  auto value = members_.Item(position);
  if (std::string_view(a.node.name()) == "DataExtDelRs") {
    // Gone in QuickBooks: the next commit must not send the delete again.
    value->MarkDeleted();
    return;
  }
  // An add or modify answer that carries the record refreshes the value from it; without one the
  // value stays as it was.
  if (a.ret) value->FromDom(a.ret);
}

std::int32_t DataExtensions::Commit(const std::string& ListOrTxnId, const std::string& TxnLineId) {
  CommitRun run(*Errors(), src::kDataExt, msg::kQuickBooksField);
  auto& b = run.Builder();
  // A value that already has an owner ID keeps it, while line ID and owner type are overwritten on
  // each commit.
  for (const auto& v : members_) {
    if (v->ListOrTxnId().empty()) v->SetListOrTxnId(ListOrTxnId);
    v->SetTxnLineId(TxnLineId);
    v->SetOwnerType(ownerType_);
  }
  std::int32_t position = 0;
  for (const auto& v : members_) {
    // Counts values that send nothing too, so the number is also the place in members_. If only
    // the third of three values has changed, its request is 3 and CommitKey(3) finds its name.
    ++position;
    v->Errors()->Clear();
    // The request number is passed as a 16-bit integer, whose largest value is 32767.
    if (position > 32767) modQBObjLib::RaiseObjectError(src::kDataExt, "Too many values for one commit");
    if (v->AddRequest(b, std::int16_t(position))) run.Sent(std::size_t(position));
  }
  return run.Finish(*this);
}

std::vector<std::shared_ptr<pvDataExtension>> DataExtensions::Entries() const {
  std::vector<std::shared_ptr<pvDataExtension>> entries;
  for (const auto& v : members_) entries.push_back(v);
  return entries;
}

std::shared_ptr<pvDataExtensions> NewDataExtensionValues() { return DataExtensions::Create(); }

}  // namespace Pavimo60
