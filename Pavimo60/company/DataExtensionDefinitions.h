#pragma once
// DataExtensionDefinitions: custom-field definitions by name (letter case
// ignored). Queries read them from QuickBooks ("DataExtDefQueryRq") into
// members or, with a database path, hand the answer to the database writer
// as table "DataExtDef". The Company's two master collections add, rename,
// reassign and delete definitions; SaveToXml and LoadFromXml copy a
// collection to and from a file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "Pavimo60/company/DataExtensionDefinition.h"
#include "Pavimo60/records/CommitRun.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/KeyedCollection.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class pvErrors;
class xmlBldr;

class DataExtensionDefinitions : public virtual platform::Dispatchable, private Committable {
 public:
  static std::shared_ptr<DataExtensionDefinitions> Create();
  DataExtensionDefinitions();

  std::shared_ptr<pvErrors> Errors();
  bool ItemExists(const platform::Variant& key) const;
  // By name or 1-based position; 5 or 9 when not held.
  std::shared_ptr<DataExtensionDefinition> Item(const platform::Variant& key) const;
  std::int32_t Count() const { return std::int32_t(members_.Count()); }
  void Remove(const platform::Variant& key);
  void Clear() { members_.Clear(); }
  auto begin() const { return members_.begin(); }
  auto end() const { return members_.end(); }

  // Gives the definition NewName and moves it to the end; nothing is sent
  // (Commit sends the change). A name another definition holds raises 457
  // and leaves the definition where it was. True when renamed.
  bool Rename(const std::shared_ptr<DataExtensionDefinition>& Definition, const std::string& NewName);
  // Master only. A New definition; a name already held raises 457.
  std::shared_ptr<DataExtensionDefinition> Add(const std::string& Name,
                                               qbEnumDataExtDataType DataType = qbEnumDataExtDataType(0));
  // Application fields only. Deletes the definition in QuickBooks (0x80040402
  // with QuickBooks' message when refused) and, with bRemove, drops the
  // member when it is held. 0.
  std::int32_t Delete(const std::string& Name, bool bRemove = true);

  // Queries. An owner filter wins over an object filter; with a database
  // path the answer goes to the writer and the members stay. A QuickBooks
  // status goes into Errors. Return the number of members.
  std::int32_t GetBy(std::int32_t AssignedToObject = 0, const std::string& OwnerId = {},
                     const std::string& sMDBPath = {});
  std::int32_t GetByOwner(const std::string& OwnerId, const std::string& sMDBPath = {});
  std::int32_t GetByAssignedToObject(std::int32_t AssignedToObject, const std::string& sMDBPath = {});
  // The collection's owner, or the registered GUID when it has none.
  std::int32_t GetAll(const std::string& sMDBPath = {});

  // Master only. Adds New and modifies Dirty members (or only `Member`) in one
  // message. Returns the number of entries in Errors; in error mode errors
  // raise 0x800403FF.
  std::int32_t Commit(const std::shared_ptr<DataExtensionDefinition>& Member = nullptr);
  std::int32_t Commit2() { return Commit(nullptr); }
  bool Validate();

  // Writes every member's fields into the file, replacing it only once the
  // new content is complete. 0.
  std::int32_t SaveToXml(const std::string& FilePath);
  // Replaces the members by the file's definitions, each New. A file that
  // does not exist or holds no definitions list raises 53 and leaves the
  // members as they were.
  void LoadFromXml(const std::string& FilePath);

  // By-name calls (GetAll, GetBy, GetByOwner, GetByAssignedToObject with
  // sMDBPath; Count, Commit, Validate, Clear).
  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;

  // Library only (Company).
  bool IsMaster() const { return isMaster_; }
  void SetIsMaster(bool v) { isMaster_ = v; }
  const std::string& OwnerId() const { return ownerId_; }
  void SetOwnerId(const std::string& v) { ownerId_ = v; }
  xmlBldr& Builder();

 private:
  void RequireMaster() const;
  void RequireApplicationOwner() const;
  bool AddRequest(DataExtensionDefinition& d, xmlBldr& b, std::int16_t number);
  void LoadFromDom(pugi::xml_node queryRs);
  // Committable
  std::size_t CommitCount() const override { return members_.Count(); }
  std::string CommitKey(std::size_t position) const override;
  pvErrors& CommitErrors(std::size_t position) override;
  void CommitAccepted(std::size_t position, const CommitAnswer& answer) override;

  std::string ownerId_;
  bool isMaster_ = false;
  platform::KeyedCollection<std::shared_ptr<DataExtensionDefinition>> members_;
  std::shared_ptr<pvErrors> errors_;
  std::shared_ptr<xmlBldr> builder_;
};

}  // namespace Pavimo60
