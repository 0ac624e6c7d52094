#pragma once
// DataExtensions: the custom-field values of one owner for one owner kind,
// "0" for the fields QuickBooks shows (CustomFields) or the registered
// application GUID for the application's own (ApplicationFields). Values are
// made on first use by name, typed by the company's definitions, and sent by
// Commit in one message after the owner itself was added or modified.
//
// DataExtensionsOwner (session/pvDataExtOwner.h) is the owner side of the
// contract: a record type that carries custom fields derives from it. The
// record engine then reads the owner's "DataExtRet" elements into
// these collections and, after a successful add or modify, commits them with
// the owner's new ID.
#include <cstdint>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "Pavimo60/company/DataExtension.h"
#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/records/CommitRun.h"
#include "Pavimo60/session/pvDataExtOwner.h"
#include "platform/runtime/KeyedCollection.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class pvErrors;
class DataExtensionDefinition;

class DataExtensions : public virtual pvDataExtensions, private Committable {
 public:
  static std::shared_ptr<DataExtensions> Create();
  DataExtensions();

  // Every item code (3 to 12, 49, 61) is stored as 45, the type "Item".
  void SetOwnerType(std::int32_t code) override;
  std::int32_t OwnerType() const { return ownerType_; }
  const std::string& ListOrTxnId() const { return listOrTxnId_; }
  void SetListOrTxnId(const std::string& v) { listOrTxnId_ = v; }
  void SetOwnerId(const std::string& v) override { ownerId_ = v; }
  const std::string& OwnerId() const { return ownerId_; }
  voEnumObjectState ObjectState() const { return voObjectStateNew; }
  std::shared_ptr<pvErrors> Errors();

  // A new value under Name (457 when the name is held); DataType 0.
  std::shared_ptr<DataExtension> Add(const std::string& Name);
  bool ItemExists(const platform::Variant& key) const;
  // The value of that name or 1-based position. A new name makes the value:
  // on QuickBooks' own fields typed by the company's definition (text when
  // there is none); on application fields only when the company defines it
  // for this owner type (0x80040AF4 otherwise). A position not held raises
  // 0x80040AF0.
  std::shared_ptr<pvDataExtension> Item(const platform::Variant& vntIndexKey) override;
  std::shared_ptr<DataExtension> Value(const platform::Variant& vntIndexKey);
  std::vector<std::shared_ptr<pvDataExtension>> Entries() const override;
  void Clear() { members_.Clear(); }
  std::int32_t Count() const { return std::int32_t(members_.Count()); }
  auto begin() const { return members_.begin(); }
  auto end() const { return members_.end(); }

  // Sends every New or Dirty value as an add, a modify or a delete, in one
  // message; each answer is matched back by its requestID. Fills an empty
  // ListOrTxnId of a value from the argument and always replaces TxnLineId.
  // Returns the number of entries in Errors; in error mode (the session's)
  // errors raise 0x800403FF, an unreadable reply its status.
  std::int32_t Commit(const std::string& ListOrTxnId, const std::string& TxnLineId = {}) override;
  platform::Variant GetAll() { return {}; }
  bool Validate();

 private:
  void CheckAssigned(const DataExtensionDefinition& def) const;
  // Committable
  std::size_t CommitCount() const override { return members_.Count(); }
  std::string CommitKey(std::size_t position) const override;
  pvErrors& CommitErrors(std::size_t position) override;
  void CommitAccepted(std::size_t position, const CommitAnswer& answer) override;

  std::int32_t ownerType_ = 0;
  std::string ownerId_;
  std::string listOrTxnId_;
  platform::KeyedCollection<std::shared_ptr<DataExtension>> members_;
  std::shared_ptr<pvErrors> errors_;
};

}  // namespace Pavimo60
