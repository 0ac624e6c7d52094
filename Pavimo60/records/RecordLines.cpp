/*
 * Keeps an owner's lines in order, together with the removed lines that had a real TxnLineID. Add
 * makes a line from the schema its LinesSpec names, and the record engine fills it when reading.
 * Positions count from 1 throughout, and lookups by key end in the same position-based calls.
 * Changed combines the lines' states with the removed list, which is how an owner's lines count as
 * modified.
 */
#include "Pavimo60/records/RecordLines.h"

#include "Pavimo60/records/RecordSchema.h"
#include "Pavimo60/session/pvErrors.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using platform::Variant;

// The shared field's accessors: the descriptor below points here.
struct LineRecordFields {
  static LineRecord& L(Record& r) { return static_cast<LineRecord&>(r); }
  static Variant Get(const Record& r) { return Variant(static_cast<const LineRecord&>(r).txnLineId_); }
  static void Set(Record& r, const Variant& v) { L(r).txnLineId_ = v.ToString(); }
  // The checked cast lets the schema check reject this field on another class, since Get and Set
  // cast without checking.
  static bool Declares(const Record& r) { return dynamic_cast<const LineRecord*>(&r) != nullptr; }
};

const schema::Field LineRecord::kTxnLineID{"TxnLineID", "TxnLineID", schema::Kind::Text, schema::Setter::None,
                                           0, &LineRecordFields::Get, &LineRecordFields::Set, nullptr,
                                           nullptr, nullptr, &LineRecordFields::Declares};

LineRecord::LineRecord(const schema::RecordSchema& schema) : Record(schema) {}
LineRecord::~LineRecord() = default;

std::shared_ptr<pvErrors> LineRecord::Errors() {
  if (!errors_) errors_ = pvErrors::Create();
  return errors_;
}

// A Clean line can still answer Dirty here, when its schema counts its parts and one of them
// changed.
voEnumObjectState LineRecord::ObjectState() const { return schema::ReportedState(*this, state_); }

RecordLines::RecordLines(const schema::LinesSpec& spec, std::int32_t ownerType)
    : spec_(&spec), ownerType_(ownerType) {}

LineRecord& RecordLines::Line(std::size_t position) const { return *LineAt(position); }

std::shared_ptr<LineRecord> RecordLines::LineAt(std::size_t position) const {
  if (position < 1 || position > lines_.size()) platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange);
  return lines_[position - 1];
}

// A `before` of 0 or past the end appends: with three lines, 1 inserts at the front and 4 appends.
// Asking for a group where the spec has none gives a plain line.
std::shared_ptr<LineRecord> RecordLines::Add(bool group, std::size_t before) {
  const schema::RecordSchema* s = group && spec_->group ? spec_->group : spec_->line;
  auto line = std::static_pointer_cast<LineRecord>(s->make());
  line->SetObjectState(voObjectStateNew);
  Prepare(*line, group && spec_->group);
  if (before >= 1 && before <= lines_.size()) lines_.insert(lines_.begin() + std::ptrdiff_t(before - 1), line);
  else lines_.push_back(line);
  return line;
}

void RecordLines::Remove(std::size_t position) {
  auto line = LineAt(position);
  lines_.erase(lines_.begin() + std::ptrdiff_t(position - 1));
  // A line QuickBooks never saw leaves nothing behind.
  if (!line->TxnLineID().empty() && line->TxnLineID() != "-1") removed_.push_back(std::move(line));
}

// Goes through Remove, so lines with a real TxnLineID land in `removed_`, last one first.
void RecordLines::Clear() {
  while (!lines_.empty()) Remove(lines_.size());
}

LineState RecordLines::StateOf(std::size_t position) const {
  switch (LineAt(position)->ObjectState()) {
    case voObjectStateNew: return LineState::New;
    case voObjectStateDirty: return LineState::Dirty;
    default: return LineState::Clean;
  }
}

bool RecordLines::Changed() const {
  if (!removed_.empty()) return true;
  for (const auto& l : lines_)
    if (l->ObjectState() != voObjectStateClean) return true;
  return false;
}

std::size_t RecordLines::Find(const Variant& key) const {
  if (!key.IsString() && key.IsNumeric()) {
    double p = key.ToDouble();
    return p >= 1 && p <= double(Count()) ? std::size_t(p) : 0;
  }
  std::string name = key.ToString();
  if (name.empty()) return 0;
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (platform::IEquals(lines_[i]->Key(), name)) return i + 1;
  return 0;
}

std::shared_ptr<LineRecord> RecordLines::Item(const Variant& key) const {
  std::size_t p = Find(key);
  if (!p) {
    if (!key.IsString() && key.IsNumeric()) platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange);
    platform::vb::RaiseVb(platform::vb::kInvalidProcedureCall);
  }
  return lines_[p - 1];
}

void RecordLines::RemoveItem(const Variant& key) {
  // Called for its error: an unknown text key must raise kInvalidProcedureCall, not the subscript
  // error Remove(0) would give.
  Item(key);
  Remove(Find(key));
}

// Names Ann, Bob, Ann give the keys Ann, Bob and empty, so a repeated name finds its first line.
void RecordLines::KeyFirstOfEach(std::string (*keyOf)(const LineRecord&)) {
  std::vector<std::string> seen;
  for (const auto& l : lines_) {
    std::string name = keyOf(*l);
    bool first = !name.empty();
    for (const auto& s : seen)
      if (platform::IEquals(s, name)) first = false;
    l->SetKey(first ? name : std::string());
    if (first) seen.push_back(std::move(name));
  }
}

// Unlike Clear, this forgets removed lines too, so the owner does not look changed after a read.
void RecordLines::ClearForRead() {
  lines_.clear();
  removed_.clear();
}

// A row for this owner type wins over the first row of type 0, whatever their order.
std::string_view RecordLines::BaseName(bool group) const {
  const schema::LineNames* any = nullptr;
  for (const auto& n : spec_->names) {
    if (n.ownerType == ownerType_) return group ? (n.group ? n.group : "") : n.line;
    if (n.ownerType == 0 && !any) any = &n;
  }
  if (!any) return {};
  return group ? (any->group ? any->group : "") : any->line;
}

}  // namespace Pavimo60
