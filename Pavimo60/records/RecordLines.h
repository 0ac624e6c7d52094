#pragma once
// RecordLines: the lines of one Lines field of a record (item lines, expense
// lines, and the member lines of a group line), and LineRecord, what every
// line has: its TxnLineID, errors and state.
//
// A line is New when added by hand, Clean when read, Dirty once a field of a
// Clean line was set. Removing a line QuickBooks holds keeps it aside as
// removed, so the owner knows its lines changed; the writer leaves it out
// (QuickBooks drops a line that a Mod with lines does not name). A new line
// goes into a Mod with TxnLineID "-1", kept on the line.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Pavimo60/records/Record.h"

namespace Pavimo60 {

class pvErrors;

namespace schema {
struct LinesSpec;
struct Field;
}  // namespace schema

enum class LineState : std::uint8_t { New, Clean, Dirty, Removed };

class LineRecord : public Record {
 public:
  ~LineRecord() override;
  const std::string& TxnLineID() const { return txnLineId_; }
  std::shared_ptr<pvErrors> Errors() override;
  // Counted by the schema's PartsState (a group line counts its members).
  voEnumObjectState ObjectState() const override;
  void SetObjectState(voEnumObjectState state) override { state_ = state; }
  // Library only.
  void SetTxnLineID(const std::string& id) { txnLineId_ = id; }
  bool IsGroup() const;
  // The name its lines find it by (empty: by its position only).
  const std::string& Key() const { return key_; }
  void SetKey(std::string key) { key_ = std::move(key); }

  static const schema::Field kTxnLineID;

 protected:
  explicit LineRecord(const schema::RecordSchema& schema);

 private:
  std::string txnLineId_;
  std::string key_;
  voEnumObjectState state_ = voObjectStateNew;
  std::shared_ptr<pvErrors> errors_;
  friend struct LineRecordFields;
};

class RecordLines {
 public:
  RecordLines(const schema::LinesSpec& spec, std::int32_t ownerType);
  virtual ~RecordLines() = default;
  const schema::LinesSpec& Spec() const { return *spec_; }
  std::int32_t OwnerType() const { return ownerType_; }
  void SetOwnerType(std::int32_t ownerType) { ownerType_ = ownerType; }

  std::size_t Count() const { return lines_.size(); }
  // The line at a 1-based position (9 when there is none).
  LineRecord& Line(std::size_t position) const;
  std::shared_ptr<LineRecord> LineAt(std::size_t position) const;
  // A New line (a group line when asked for and these lines have groups), at the
  // end or before the line at `before`.
  std::shared_ptr<LineRecord> Add(bool group = false, std::size_t before = 0);
  // Removes the line; one QuickBooks holds is kept aside as removed.
  void Remove(std::size_t position);
  void Clear();
  LineState StateOf(std::size_t position) const;
  std::size_t RemovedCount() const { return removed_.size(); }
  // A line is not Clean, or one was removed.
  bool Changed() const;
  // A line by its 1-based position or by its key (letter case ignored; a
  // text is always a key): 0 when none has it.
  std::size_t Find(const platform::Variant& positionOrKey) const;
  // The same line; a position outside the lines raises 9, an unknown key 5.
  std::shared_ptr<LineRecord> Item(const platform::Variant& positionOrKey) const;
  // Removes that line (raising as Item does for none).
  void RemoveItem(const platform::Variant& positionOrKey);
  // Library only (after a read): the first line of each name `keyOf` gives
  // is keyed by it; a later line of the same name is reached by position.
  void KeyFirstOfEach(std::string (*keyOf)(const LineRecord&));

  auto begin() const { return lines_.begin(); }
  auto end() const { return lines_.end(); }

  // Library only (the reader): a read replaces the lines.
  void ClearForRead();
  void Append(std::shared_ptr<LineRecord> line) { lines_.push_back(std::move(line)); }
  // The element's base name of a line of this owner ("InvoiceLine",
  // "InvoiceLineGroup"); empty when this owner type has no such element.
  std::string_view BaseName(bool group) const;

 protected:
  // A line just made by Add (by hand or by the reader), before it joins:
  // a collection of transaction lines gives it its owner and sink.
  virtual void Prepare(LineRecord& /*line*/, bool /*group*/) {}

 private:
  const schema::LinesSpec* spec_;
  std::int32_t ownerType_;
  std::vector<std::shared_ptr<LineRecord>> lines_;
  std::vector<std::shared_ptr<LineRecord>> removed_;
};

}  // namespace Pavimo60
