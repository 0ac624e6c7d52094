#include "platform/ado/RowInserter.h"

#include <algorithm>
#include <atomic>

#include "platform/ado/Backend.h"
#include "platform/runtime/Text.h"

namespace platform::ado {

namespace {

// The INSERT texts of the column sets met, a bounded number.
constexpr std::size_t kInsertTexts = 64;

std::atomic<std::uint64_t> g_layouts{1ull << 62};

}  // namespace

struct RowInserter::Queued {
  const std::string* sql = nullptr;
  QueuedRows rows;
};

RowInserter::RowInserter(std::shared_ptr<Connection> connection, std::string table)
    : conn_(std::move(connection)), table_(std::move(table)), wholeTable_(true) {
  columns_ = conn_->Columns(table_);
  Init();
}

RowInserter::RowInserter(std::shared_ptr<Connection> connection, std::string table, std::vector<ColumnInfo> columns,
                         bool wholeTable)
    : conn_(std::move(connection)), table_(std::move(table)), columns_(std::move(columns)), wholeTable_(wholeTable) {
  Init();
}

RowInserter::~RowInserter() = default;

void RowInserter::Init() {
  layout_ = g_layouts.fetch_add(1, std::memory_order_relaxed) + 1;
  slots_.assign(columns_.size(), Slot{});
  values_.assign(columns_.size(), Variant::Null());
  set_.assign(columns_.size(), 0);
  setCount_ = 0;
}

int RowInserter::Find(std::string_view name) const {
  std::size_t n = columns_.size();
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t i = hint_ + k < n ? hint_ + k : hint_ + k - n;
    const std::string& cn = columns_[i].name;
    // Callers nearly always spell the name as the table does: the exact bytes first.
    if (cn.size() == name.size() && (cn.compare(name) == 0 || IEquals(cn, name))) {
      hint_ = i + 1 < n ? i + 1 : 0;
      return int(i);
    }
  }
  return -1;
}

void RowInserter::AddNew() {
  Update();
  begun_ = true;
}

void RowInserter::Mark(int column, Slot::Kind kind) {
  Slot& s = slots_[std::size_t(column)];
  if (s.kind == Slot::Unset) set_[setCount_++] = column;
  s.kind = kind;
}

void RowInserter::StoreText(int column, std::string_view text, bool copy) {
  const ColumnInfo& c = columns_[std::size_t(column)];
  const bool textColumn = c.cls == TypeClass::Text || c.cls == TypeClass::LongText;
  // A text that fits its text column is kept as it is; any other goes
  // through the conversion table, which also refuses one that does not fit.
  // (A text has at most as many characters as bytes: only a longer one is counted.)
  if (!textColumn || (c.cls == TypeClass::Text && c.definedSize > 0 && text.size() > std::size_t(c.definedSize) &&
                      Utf8Length(text) > std::size_t(c.definedSize))) {
    SetConverted(column, ConvertTextForColumn(text, c));
    return;
  }
  Slot& s = slots_[std::size_t(column)];
  if (copy) {
    s.at = rowBytes_.size();
    rowBytes_.append(text);
  } else {
    s.data = text.data();
  }
  s.size = text.size();
  Mark(column, copy ? Slot::Copied : Slot::InPlace);
}

void RowInserter::SetTextCopy(int column, std::string_view text) { StoreText(column, text, true); }

void RowInserter::SetValue(int column, const Variant& value) {
  const ColumnInfo& c = columns_[std::size_t(column)];
  if (const std::string* s = value.StringPtr()) {
    StoreText(column, *s, true);
    return;
  }
  // A date in a text column is its text, made without a string of its own.
  if (value.Type() == VarType::Date && (c.cls == TypeClass::Text || c.cls == TypeClass::LongText)) {
    char text[kDateTextSize];
    std::size_t n = DateText(value.ToDate(), text);
    StoreText(column, std::string_view(text, n), true);
    return;
  }
  SetConverted(column, ConvertForColumn(value, c));
}

void RowInserter::SetConverted(int column, Variant value) {
  values_[std::size_t(column)] = std::move(value);
  Mark(column, Slot::Value);
}

Variant RowInserter::Value(int column) const {
  const Slot& s = slots_[std::size_t(column)];
  switch (s.kind) {
    case Slot::Unset: return Variant::Null();
    case Slot::InPlace: return Variant(std::string_view(s.data, s.size));
    case Slot::Copied: return Variant(std::string_view(rowBytes_).substr(s.at, s.size));
    case Slot::Value: break;
  }
  return values_[std::size_t(column)];
}

void RowInserter::CancelRow() {
  // A value slot is read only while its slot says so, and set anew before.
  for (std::size_t k = 0; k < setCount_; ++k) slots_[std::size_t(set_[k])].kind = Slot::Unset;
  setCount_ = 0;
  rowBytes_.clear();
  begun_ = false;
}

bool RowInserter::GivesWholeRow(const std::vector<int>& cols) const {
  return wholeTable_ && !cols.empty() && cols.size() == columns_.size();
}

std::string RowInserter::InsertText(const std::vector<int>& cols) const {
  std::string sql = "INSERT INTO " + conn_->QuoteIdentifier(table_);
  if (cols.empty()) return sql + (conn_->Kind() == DatabaseKind::MySQL ? " () VALUES ()" : " DEFAULT VALUES");
  std::string names, marks;
  for (int i : cols) {
    if (!marks.empty()) {
      names += ", ";
      marks += ", ";
    }
    names += conn_->QuoteIdentifier(columns_[std::size_t(i)].name);
    marks += "?";
  }
  return sql + " (" + names + ") VALUES (" + marks + ")";
}

void RowInserter::Update() {
  if (!begun_) return;
  // The row's columns in the table's order.
  bool colsMade = false;
  if (everyColumn_) {
    if (cols_.size() != columns_.size()) {
      cols_.resize(columns_.size());
      for (std::size_t i = 0; i < cols_.size(); ++i) cols_[i] = int(i);
      lastSet_.assign(1, -1);  // no set of columns a caller gives
      colsMade = true;
    }
  } else if (const auto set = set_.begin(), setEnd = set + long(setCount_);
             !std::equal(set, setEnd, lastSet_.begin(), lastSet_.end())) {
    // Callers mostly set a table's columns in one order row after row: the
    // set in the table's order is worked out when that order changes.
    lastSet_.assign(set, setEnd);
    cols_.assign(set, setEnd);
    std::sort(cols_.begin(), cols_.end());
    colsMade = true;
  }
  // One INSERT text per column set; callers give the same set row after
  // row, or alternate between a few (records with and without an optional
  // element), whose texts are kept. Columns not made anew are the last
  // row's, whose text is at hand.
  if (!lastSql_ || (colsMade && cols_ != lastCols_)) {
    auto known = sqlByColumns_.find(cols_);
    if (known == sqlByColumns_.end()) {
      // Texts still queued point into the map: it is cleared only when the queue is empty.
      if (sqlByColumns_.size() >= kInsertTexts && queue_.empty()) sqlByColumns_.clear();
      known = sqlByColumns_.emplace(cols_, InsertText(cols_)).first;
    }
    lastSql_ = &known->second;
    lastWhole_ = GivesWholeRow(cols_);
    lastCols_ = cols_;
    newEntry_ = true;
  }
  if (queue_.empty() || newEntry_) {
    queue_.emplace_back();
    if (!spare_.empty()) {
      queue_.back().rows = std::move(spare_.back());
      spare_.pop_back();
    }
    queue_.back().sql = lastSql_;
    queue_.back().rows.wholeRow = lastWhole_;
    queue_.back().rows.width = cols_.size();
    newEntry_ = false;
  }
  // The row's values go in at the end of the queue's arrays, grown once a row.
  QueuedRows& q = queue_.back().rows;
  const std::size_t base = q.slices.size(), width = cols_.size();
  // The row's copied texts go in at once, each slice where it lies among them.
  const std::size_t bytesBase = q.textBytes.size();
  q.textBytes.append(rowBytes_);
  // A cell left unset names value 0, the queue's Null (new slices name it).
  if (q.values.empty()) q.values.emplace_back(Variant::Null());
  q.slices.resize(base + width);
  q.isText.resize(base + width);
  for (std::size_t k = 0; k < width; ++k) {
    const std::size_t i = std::size_t(cols_[k]);
    const Slot& s = slots_[i];
    switch (s.kind) {
      case Slot::Unset:
        break;
      case Slot::InPlace:
        q.slices[base + k] = {s.data, 0, s.size};
        q.isText[base + k] = 1;
        break;
      case Slot::Copied:
        q.slices[base + k] = {nullptr, bytesBase + s.at, s.size};
        q.isText[base + k] = 1;
        break;
      case Slot::Value:
        q.slices[base + k].at = q.values.size();
        q.values.push_back(std::move(values_[i]));
        break;
    }
  }
  ++q.count;
  CancelRow();
  // Inside the caller's transaction the queue goes out in parts, so memory
  // stays bounded; a server takes each part while the next is queued.
  if (++queuedRows_ >= conn_->backend().RowsPerSend() && conn_->InTransaction()) FlushQueue(false);
}

void RowInserter::Send() {
  Update();
  FlushQueue(true);
}

void RowInserter::Post() {
  Update();
  FlushQueue(false);
}

void RowInserter::KeepStorage(std::vector<Queued>& sent) {
  // The arrays of rows sent serve the next rows queued: a table's rows then
  // cost no growing of arrays, block after block. (A backend that took the
  // rows away left them empty.)
  for (auto& q : sent) {
    if (spare_.size() >= kSpareQueues) break;
    QueuedRows& r = q.rows;
    r.count = 0;
    r.values.clear();
    r.slices.clear();
    r.isText.clear();
    r.textBytes.clear();
    spare_.push_back(std::move(r));
  }
  sent.clear();
}

void RowInserter::FlushQueue(bool wait) {
  auto& backend = conn_->backend();
  if (queue_.empty()) {
    // Rows sent earlier without waiting: stored, or their error raised.
    if (wait && sentUnwaited_) {
      sentUnwaited_ = false;
      backend.Sync();
    }
    return;
  }
  if (beforeSend_) beforeSend_();
  conn_->CheckThread();
  const bool inTransaction = conn_->InTransaction();
  std::vector<Queued> work;
  work.swap(queue_);
  const std::size_t rows = queuedRows_;
  queuedRows_ = 0;
  newEntry_ = true;
  if (inTransaction) {
    // A server may still be taking them when this returns (from copies:
    // the texts kept in place may go); a refused one raises its error at
    // the next wait.
    sentUnwaited_ = true;
    for (auto& q : work) backend.SendBatch(*q.sql, std::move(q.rows));
    KeepStorage(work);
    if (wait) {
      sentUnwaited_ = false;
      backend.Sync();
    }
    return;
  }
  // One row is one statement, whole or not at all by itself.
  const bool own = rows > 1;
  if (own) conn_->BeginTrans();
  try {
    for (auto& q : work) backend.ExecBatch(*q.sql, q.rows);
  } catch (...) {
    if (own) {
      try {
        conn_->RollbackTrans();
      } catch (...) {
        // the batch's own failure is the one the caller sees
      }
    }
    throw;
  }
  if (own) conn_->CommitTrans();
  KeepStorage(work);
}

}  // namespace platform::ado
