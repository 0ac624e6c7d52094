#pragma once
// The lines of a transaction: TxnLine, what every transaction line has (its
// owner type, the header's event sink, custom fields, UserData), and
// TxnLines, the line collection that item lines and expense lines share.
//
// The collection hands its owner type, sink and the header's sales-tax code
// to each line it makes; it keeps its own state (New until read, Clean when
// read, Dirty after a change), applies the change check of the lines (a
// loaded collection refuses Clear and Remove on qbXML 2.0 and older, where
// QuickBooks cannot change a transaction's lines) and the group lock (the
// member lines of a group change only through their group line), and tells
// the header when a line was added or removed.
#include <cstdint>
#include <memory>
#include <string>

#include "Pavimo60/records/RecordLines.h"
#include "Pavimo60/session/pvDataExtOwner.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class pvEventSink;
class pvListObjectRef;

class TxnLine : public LineRecord, public DataExtensionsOwner {
 public:
  std::int32_t OwnerType() const { return ownerType_; }
  const platform::Variant& UserData() const { return userData_; }
  void SetUserData(const platform::Variant& v) { userData_ = v; }

  // Library only.
  virtual void SetOwnerType(std::int32_t type);
  void SetEventSink(std::shared_ptr<pvEventSink> sink) { sink_ = std::move(sink); }
  pvEventSink* Sink() const { return sink_.get(); }
  const std::shared_ptr<pvEventSink>& SinkPtr() const { return sink_; }
  // The header's customer sales-tax code, shared with it.
  virtual void SetHeaderTaxCode(std::shared_ptr<pvListObjectRef> ref) { headerTaxCode_ = std::move(ref); }
  const std::shared_ptr<pvListObjectRef>& HeaderTaxCode() const { return headerTaxCode_; }
  // Tells the header (nothing without a sink or while it is disabled).
  void Tell(int eventId, std::string param = {}) const;
  // A new account reference holding the name; a name that does not resolve
  // or names a non-posting account raises (Source "Pavimo:" and the line's
  // class). The empty name gives an empty reference.
  std::shared_ptr<pvListObjectRef> PostingAccountRef(const std::string& name) const;

 protected:
  explicit TxnLine(const schema::RecordSchema& schema) : LineRecord(schema) {}

 private:
  std::int32_t ownerType_ = 0;
  std::shared_ptr<pvEventSink> sink_;
  std::shared_ptr<pvListObjectRef> headerTaxCode_;
  platform::Variant userData_;
};

class TxnLines : public RecordLines {
 public:
  TxnLines(const schema::LinesSpec& spec, std::int32_t ownerType) : RecordLines(spec, ownerType) {}

  // The own state when not Clean; a Clean collection reports Dirty once a
  // line is not Clean or one was removed.
  voEnumObjectState ObjectState() const;
  std::shared_ptr<pvErrors> Errors();
  bool ItemExists(const platform::Variant& vntIndexKey) const;
  // Checked change rule and group lock, then the line goes; the header is told.
  void Remove(std::size_t position);
  // Checked change rule (no group lock); no event.
  void Clear();

  // Library only.
  void SetEventSink(std::shared_ptr<pvEventSink> sink) { sink_ = std::move(sink); }
  pvEventSink* Sink() const { return sink_.get(); }
  // Stores the header's code and hands it to every line.
  void SetHeaderTaxCode(std::shared_ptr<pvListObjectRef> ref);
  const std::shared_ptr<pvListObjectRef>& HeaderTaxCode() const { return headerTaxCode_; }
  void SetIsGroupLines(bool v) { isGroupLines_ = v; }
  bool IsGroupLines() const { return isGroupLines_; }
  void SetBuildingGroup(bool v) { buildingGroup_ = v; }
  bool BuildingGroup() const { return buildingGroup_; }
  void SetObjectState(voEnumObjectState) {}  // the state follows the reads and changes

 protected:
  // The start of a hand Add: the group lock, the unchecked change rule.
  void BeginAdd();
  // The end of a hand Add: the header is told unless a group line fills it.
  void EndAdd();
  // A hand Add whose line was left out.
  void AbandonAdd() { handAdd_ = false; }
  // A hand Add whose let raised: the line goes again, the Add ends.
  void AbandonAdd(const std::shared_ptr<LineRecord>& line);
  // A line made by hand or by the reader gets owner type, sink, tax code.
  void Prepare(LineRecord& line, bool group) override;
  void CheckGroupLock() const;
  void CheckChange();
  void Tell() const;

 private:
  voEnumObjectState state_ = voObjectStateNew;
  bool handAdd_ = false;
  bool isGroupLines_ = false;
  bool buildingGroup_ = false;
  std::shared_ptr<pvEventSink> sink_;
  std::shared_ptr<pvListObjectRef> headerTaxCode_;
  std::shared_ptr<pvErrors> errors_;
};

}  // namespace Pavimo60
