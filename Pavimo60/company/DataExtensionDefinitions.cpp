/*
 * Keeps custom-field definitions under their names and moves them between QuickBooks, memory and a
 * file. Members read by a query are Clean, those from Add or LoadFromXml are New, and Rename turns
 * a read one Dirty; none of this reaches QuickBooks until Commit, whereas Delete is sent at once.
 * Commit numbers each request by the member's position, and the Commit functions below use that
 * position to find the member again. Queries, Validate and Commit report through one shared Errors
 * list, so a returned member count does not show that a query succeeded.
 */
#include "Pavimo60/company/DataExtensionDefinitions.h"

#include <filesystem>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/session/ByNameArgs.h"
#include "Pavimo60/session/DBInterface.h"
#include "Pavimo60/session/CommitAnswer.h"
#include "Pavimo60/session/QbxmlRules.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "Pavimo60/session/xmlBldrServices.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/KeyedItem.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using platform::Variant;

namespace {

constexpr const char* kClass = "DataExtDef";


}  // namespace

std::shared_ptr<DataExtensionDefinitions> DataExtensionDefinitions::Create() {
  EnsureLibraryStarted();
  return std::make_shared<DataExtensionDefinitions>();
}

DataExtensionDefinitions::DataExtensionDefinitions() = default;

std::shared_ptr<pvErrors> DataExtensionDefinitions::Errors() {
  if (!errors_) errors_ = pvErrors::Create();
  return errors_;
}

xmlBldr& DataExtensionDefinitions::Builder() {
  // One builder is created on first use and then kept. It still holds earlier content, which is
  // why GetBy and SaveToXml clear it before they write.
  if (!builder_) builder_ = xmlBldr::Create();
  return *builder_;
}

// ---------------------------------------------------------------- members

bool DataExtensionDefinitions::ItemExists(const Variant& key) const {
  return platform::HasItemAt(members_, key);
}

std::shared_ptr<DataExtensionDefinition> DataExtensionDefinitions::Item(const Variant& key) const {
  return platform::ItemAt(members_, key);
}

void DataExtensionDefinitions::Remove(const Variant& key) {
  platform::RemoveItemAt(members_, key);
}

void DataExtensionDefinitions::RequireMaster() const {
  if (!isMaster_) platform::Raise(err::kMasterOnly, kClass, msg::kMasterOnly);
}

void DataExtensionDefinitions::RequireApplicationOwner() const {
  // These two carry their message as the source, with no description.
  if (ownerId_ == "0") platform::Raise(err::kAppDefinedOnly, msg::kAppDefinedOnly, "");
  if (SessionState::Current().DataExtensionOwnerID.empty())
    platform::Raise(err::kNoDataExtGUID, msg::kNoDataExtGUID, "");
}

std::shared_ptr<DataExtensionDefinition> DataExtensionDefinitions::Add(const std::string& Name,
                                                                       qbEnumDataExtDataType DataType) {
  // From qbXML 3.0 on this check is skipped, so a collection with owner "0" can take new
  // definitions too. Commit applies the same rule.
  if (SessionState::Current().SessionQBXMLVersionNumber < QbVersion(3)) RequireApplicationOwner();
  if (Name.empty()) platform::Raise(err::kNameNull, "Name", msg::kNameNull);
  Errors()->Clear();
  RequireMaster();
  if (members_.Exists(Name)) platform::vb::RaiseVb(platform::vb::kKeyAlreadyExists);
  auto d = DataExtensionDefinition::Create();
  // SetDataType raises unless the definition is New, which a freshly created one is. SetName then
  // leaves it New, so Commit sends an add.
  d->SetDataType(DataType);
  d->SetName(Name);
  d->SetOwnerId(ownerId_);
  members_.Add(d, Name);
  return d;
}

bool DataExtensionDefinitions::Rename(const std::shared_ptr<DataExtensionDefinition>& Definition,
                                      const std::string& NewName) {
  if (NewName.empty()) platform::Raise(err::kNameNull, "Name", msg::kNameNull);
  if (!Definition) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet, kClass);
  // PositionOf gives a 1-based position and 0 for a name not held. The pointer comparison also
  // refuses a different definition object that merely has the same name as a member.
  std::size_t at = members_.PositionOf(Definition->Name());
  if (at == 0 || members_.Item(at) != Definition)
    platform::Raise(err::kNotMember, kClass, msg::kNotMember);
  // The clash is found before anything moves: the definition stays a member
  // under its old name. A change of letter case alone is its own key.
  std::size_t clash = members_.PositionOf(NewName);
  if (clash != 0 && clash != at) platform::vb::RaiseVb(platform::vb::kKeyAlreadyExists);
  // The collection is keyed by name, so the member is taken out and added again under the new key.
  // Renaming B to D in A, B, C gives A, C, D: later members move up one position, and positions
  // noted before the call no longer hold.
  members_.Remove(at);
  Definition->SetName(NewName);
  members_.Add(Definition, NewName);
  return true;
}

std::int32_t DataExtensionDefinitions::Delete(const std::string& Name, bool bRemove) {
  RequireApplicationOwner();
  // A builder of its own keeps this request apart from the shared one in Builder(). The owner sent
  // is the session's GUID, not the collection's ownerId_.
  auto b = xmlBldr::Create();
  b->NewClear();
  b->OpenAggregate("DataExtDefDelRq", "requestID", "1");
  b->CreateElement("OwnerID", SessionState::Current().DataExtensionOwnerID);
  b->CreateElement("DataExtName", Name);
  b->EndAggregate("DataExtDefDelRq");
  b->NewSendRequest();
  // Raised before the member is dropped, so a refused delete leaves the collection unchanged.
  if (b->ErrNumber() != 0) platform::Raise(err::kDeleteRefused, kClass, b->ErrMsg());
  // A definition that was deleted but never loaded here is no failure.
  if (bRemove && members_.Exists(Name)) members_.Remove(Name);
  return 0;
}

// ---------------------------------------------------------------- queries

void DataExtensionDefinitions::LoadFromDom(pugi::xml_node queryRs) {
  members_.Clear();
  for (auto child : platform::xml::ChildElements(queryRs)) {
    auto d = DataExtensionDefinition::Create();
    // Reading leaves the definition Clean, and it must come before Add, because the key is the
    // name just read.
    d->LoadFromDom(child);
    members_.Add(d, d->Name());
  }
}

std::int32_t DataExtensionDefinitions::GetBy(std::int32_t AssignedToObject, const std::string& OwnerId,
                                             const std::string& sMDBPath) {
  Errors()->Clear();
  // QuickBooks before qbXML 2.0 keeps no custom fields and knows no
  // definitions' query: it would refuse the whole request, and a connect,
  // which reads the company's custom fields, would fail on it.
  if (SessionState::Current().SessionQBXMLVersionNumber < QbVersion(2)) return Count();
  auto& b = Builder();
  b.NewClear();
  const char* request = RequestOf("DataExtDef");
  b.OpenAggregateOnly(request);
  // With both filters given only the owner is sent. With neither, the query goes out without a
  // filter and asks for all definitions.
  if (!OwnerId.empty()) b.CreateElement("OwnerID", OwnerId);
  else if (AssignedToObject != 0)
    b.CreateElement("AssignToObject", modQBObjLib::EnumToXMLTag(AssignedToObject, voeObjectType));
  b.EndAggregate(request);
  auto doc = b.NewSendRequest();
  // The answer is looked at only when sending gave no error. Otherwise the node stays empty, and
  // so does the status text.
  pugi::xml_node answer = b.ErrNumber() == 0 && doc ? RequireFirstResponseElement(*doc) : pugi::xml_node();
  std::string status = answer.attribute("statusCode").value();
  if (b.ErrNumber() != 0) {
    // An answer without a statusCode is not treated as refused and goes on to be stored.
    Errors()->Add(b.ErrNumber(), "", b.ErrMsg());
  } else if (!status.empty() && !StatusSucceeded(platform::ParseInt(platform::Trim(status)).value_or(-1))) {
    // A refused query is not "no definitions": the members stay as they were
    // and the status goes into Errors, where the writer looks before it
    // writes custom-field columns.
    Errors()->Add(std::int32_t(platform::ParseInt(status).value_or(0)), "", answer.attribute("statusMessage").value());
  } else if (!sMDBPath.empty()) {
    platform::OleDate none;
    // The rows go to the database writer and the members are not replaced, so the count returned
    // below is that of the members already held.
    RequireDatabaseWriter()->GenMakeDBRecs(RequireFirstResponseElement(*doc), sMDBPath, "DataExtDef", none);
  } else {
    LoadFromDom(RequireFirstResponseElement(*doc));
  }
  return Count();
}

std::int32_t DataExtensionDefinitions::GetByOwner(const std::string& OwnerId, const std::string& sMDBPath) {
  return GetBy(0, OwnerId, sMDBPath);
}

std::int32_t DataExtensionDefinitions::GetByAssignedToObject(std::int32_t AssignedToObject,
                                                             const std::string& sMDBPath) {
  return GetBy(AssignedToObject, {}, sMDBPath);
}

std::int32_t DataExtensionDefinitions::GetAll(const std::string& sMDBPath) {
  std::string owner = ownerId_.empty() ? SessionState::Current().DataExtensionOwnerID : ownerId_;
  return GetBy(0, owner, sMDBPath);
}

// ---------------------------------------------------------------- validate and commit

bool DataExtensionDefinitions::Validate() {
  Errors()->Clear();
  std::int32_t n = 0;
  for (const auto& d : members_) {
    ++n;
    // The entry names the member by position, "3" for the third, while Commit uses its name. The
    // detailed reasons are in the member's own Errors.
    if (!d->Validate()) Errors()->Add(err::kValidateFailed, platform::IntToText(n), msg::kValidateFailed);
  }
  return Errors()->Count() == 0;
}

// Returns whether a request was written, and Commit calls Sent only on true. A Clean member
// therefore takes up its number without sending anything.
bool DataExtensionDefinitions::AddRequest(DataExtensionDefinition& d, xmlBldr& b, std::int16_t number) {
  switch (d.ObjectState()) {
    case voObjectStateNew: b.InsertAddRq(d, number); return true;
    case voObjectStateDirty: b.InsertModRq(d, number); return true;
    default: return false;
  }
}

std::string DataExtensionDefinitions::CommitKey(std::size_t position) const {
  return members_.Item(position)->Name();
}

pvErrors& DataExtensionDefinitions::CommitErrors(std::size_t position) {
  // The reference stays valid after the temporary pointer is gone, because the member itself keeps
  // the error list.
  return *members_.Item(position)->Errors();
}

void DataExtensionDefinitions::CommitAccepted(std::size_t position, const CommitAnswer& a) {
  // Reading the returned definition makes the member Clean and renews its last-read name and
  // object types, so the next Commit sends only later changes. Without a returned definition the
  // member keeps its state.
  if (a.ret) members_.Item(position)->LoadFromDom(a.ret);
}

std::int32_t DataExtensionDefinitions::Commit(const std::shared_ptr<DataExtensionDefinition>& Member) {
  if (SessionState::Current().SessionQBXMLVersionNumber < QbVersion(3)) RequireApplicationOwner();
  RequireMaster();
  // Set up after both checks, so a collection that may not commit raises before any request is
  // begun.
  CommitRun run(*Errors(), kClass, msg::kQuickBooksField);
  auto& b = run.Builder();
  if (!Member) {
    std::int32_t n = 0;
    for (const auto& d : members_) {
      ++n;
      if (!d->Validate()) {
        // An invalid member is reported and skipped, and the others are still sent.
        Errors()->Add(err::kValidateFailed, d->Name(), msg::kValidateFailed);
        continue;
      }
      // Request numbers are 16-bit, so 32767 is the highest usable position; 32768 would not fit
      // the cast below.
      if (n > 32767) modQBObjLib::RaiseObjectError(kClass, "Too many members for one commit");
      // n counts skipped members too, so the number always equals the position. With members
      // Clean, New, invalid and Dirty, the requests sent are numbered 2 and 4.
      if (AddRequest(*d, b, std::int16_t(n))) run.Sent(std::size_t(n));
    }
  } else if (!Member->Validate()) {
    Errors()->Add(err::kValidateFailed, Member->Name(), msg::kValidateFailed);
  } else {
    // The member is found by pointer and gets the number it would have in a full commit, since the
    // answer is matched to a member by position.
    std::int32_t pos = 0, n = 0;
    for (const auto& d : members_) {
      ++n;
      if (d == Member) pos = n;
    }
    if (pos == 0) Errors()->Add(err::kNotMember, kClass, msg::kNotMember);
    else if (AddRequest(*Member, b, std::int16_t(pos))) run.Sent(std::size_t(pos));
  }
  // Reached on every path that does not raise, even when nothing was sent, so validation errors
  // are handled by the same ending.
  return run.Finish(*this);
}

// ---------------------------------------------------------------- file copy

std::int32_t DataExtensionDefinitions::SaveToXml(const std::string& FilePath) {
  auto& b = Builder();
  b.IOClear();
  std::int32_t n = 0;
  for (const auto& d : members_) b.InsertQueryRs(*d, std::int16_t(++n));
  // Written beside the file and moved over it: a failed save never leaves
  // a half-written file in place of the last good one.
  std::filesystem::path target(FilePath);
  std::filesystem::path temp = target;
  // The suffix is appended to the whole name, "fields.xml" becoming "fields.xml.tmp", so the
  // temporary file lies in the same directory as its target.
  temp += ".tmp";
  try {
    b.SaveToFile(temp.string());
  } catch (...) {
    std::error_code ec;
    // The error-code form does not throw for a file that cannot be removed, so the exception from
    // the save is the one that reaches the caller.
    std::filesystem::remove(temp, ec);
    throw;
  }
  std::error_code ec;
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    platform::vb::RaiseVb(platform::vb::kPathFileAccessError, kClass);
  }
  return 0;
}

void DataExtensionDefinitions::LoadFromXml(const std::string& FilePath) {
  auto doc = Builder().ReadXml(FilePath);
  pugi::xml_node list;
  // The first element below the root is taken as the definitions list, whatever its name. Each of
  // its children stands for one definition.
  if (auto root = doc->document_element())
    for (auto c : platform::xml::ChildElements(root)) {
      list = c;
      break;
    }
  if (!list) platform::vb::RaiseVb(platform::vb::kFileNotFound, kClass);
  // Read completely before the members are replaced: a definition that does
  // not read leaves the collection as it was.
  platform::KeyedCollection<std::shared_ptr<DataExtensionDefinition>> loaded;
  for (auto rs : platform::xml::ChildElements(list)) {
    auto d = DataExtensionDefinition::Create();
    for (auto ret : platform::xml::ChildElements(rs)) {
      d->LoadFromDom(ret);
      // Only the first element inside each entry is read as the definition.
      break;
    }
    // LoadFromDom left the definition Clean, and Commit would send nothing for it. Marked New, it
    // is added to the company the file is loaded into. It keeps the owner written in the file, not
    // this collection's ownerId_.
    d->SetObjectState(voObjectStateNew);
    d->AssignedTos()->SetObjectState(voObjectStateNew);
    loaded.Add(d, d->Name());
  }
  members_ = std::move(loaded);
}

// ---------------------------------------------------------------- by name

namespace {

using namespace byname;

const platform::DispatchTable<DataExtensionDefinitions>& Table() {
  using A = const platform::DispatchArgs&;
  using C = DataExtensionDefinitions;
  // Built once, on the first by-name call, and shared by all collections. This is possible because
  // the handlers capture nothing and receive the collection as an argument.
  static const auto table = [] {
    platform::DispatchTable<C> t;
    t.Add("GetAll", [](C& c, A a) { return Variant(c.GetAll(Text(a, 0, "sMDBPath"))); });
    t.Add("GetBy", [](C& c, A a) {
      // The index and name given for each argument must follow the parameter order of the C++
      // method, or positional and named calls would disagree.
      return Variant(c.GetBy(Long(a, 0, "AssignedToObject"), Text(a, 1, "OwnerId"),
                             Text(a, 2, "sMDBPath")));
    });
    t.Add("GetByOwner", [](C& c, A a) {
      return Variant(c.GetByOwner(Text(a, 0, "OwnerId"), Text(a, 1, "sMDBPath")));
    });
    t.Add("GetByAssignedToObject", [](C& c, A a) {
      return Variant(c.GetByAssignedToObject(Long(a, 0, "AssignedToObject"), Text(a, 1, "sMDBPath")));
    });
    t.Add("Count", [](C& c, A) { return Variant(c.Count()); });
    // A call by name takes no member and so commits the whole collection.
    t.Add("Commit", [](C& c, A) { return Variant(c.Commit(nullptr)); });
    t.Add("Validate", [](C& c, A) { return Variant(c.Validate()); });
    t.Add("Clear", [](C& c, A) {
      c.Clear();
      return Variant();
    });
    return t;
  }();
  return table;
}

}  // namespace

Variant DataExtensionDefinitions::Invoke(std::string_view member, const platform::DispatchArgs& args) {
  return Table().Invoke(*this, member, args);
}

// The object types the session company's application fields are assigned
// to: the request builder asks for application values only on those.
std::vector<std::int32_t> ApplicationFieldObjectTypes() {
  std::vector<std::int32_t> out;
  auto* s = SessionState::Find();
  // Without a session, a company or a registered GUID there are no application fields to ask
  // about, and the list is empty. The tests run in this order because each later one relies on the
  // earlier.
  if (!s || !s->Company || s->DataExtensionOwnerID.empty()) return out;
  for (const auto& d : *s->Company->ApplicationFields())
    for (auto c : d->AssignedTos()->Codes()) out.push_back(c);
  return out;
}

}  // namespace Pavimo60
