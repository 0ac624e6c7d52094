/*
 * Holds a query's rows in memory, with a cursor over them, and writes edits and new rows back
 * through the connection. Open builds the SQL and Load fills the fields and rows; a write to a
 * Field lands in a row buffer, and Update takes that buffer to StoreEdit (an UPDATE statement) or
 * StoreNew (a RowInserter, which may queue it). The cursor moves, AddNew, UpdateBatch and Close
 * call Update first, so a pending row is stored before the position or the buffer changes. Added
 * rows are counted but do not join the loaded rows.
 */
#include <algorithm>
#include <atomic>
#include <cstdint>

#include "platform/ado/Backend.h"
#include "platform/ado/RowInserter.h"
#include "platform/runtime/Text.h"

namespace platform::ado {

namespace {

constexpr const char* kSource = "ADODB.Recordset";

[[noreturn]] void NoCurrentRecord() {
  Raise(err::kNoCurrentRecord, kSource,
        "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a "
        "current record.");
}

// Tells a table name from SQL text: the caller trims first, so white space left inside means a
// statement.
bool IsBareName(std::string_view s) {
  for (char c : s)
    if (IsAsciiSpace(c)) return false;
  return IsValidIdentifier(s);
}

// The columns a row key may compare on: exact types only.
bool Comparable(const ColumnInfo& c) {
  return c.cls != TypeClass::Double && c.cls != TypeClass::LongText && c.cls != TypeClass::Binary;
}

// Layout numbers start at 1, since Close uses 0 for a recordset without fields; RowInserter counts
// from 2^62, which keeps the two ranges apart. Only uniqueness matters, so relaxed order is
// enough.
std::atomic<std::uint64_t> g_layouts{0};
std::uint64_t NextLayout() { return g_layouts.fetch_add(1, std::memory_order_relaxed) + 1; }

}  // namespace

// ---- Fields ----

Field& Fields::Item(long index) {
  if (index < 0 || std::size_t(index) >= fields_.size())
    Raise(err::kItemNotFound, "ADODB.Fields",
          "Item cannot be found in the collection corresponding to the requested name or ordinal. (" +
              IntToText(index) + ")");
  return fields_[std::size_t(index)];
}

// The search starts after the last field found and wraps round, so fields asked for in table order
// match at the first try. With 5 fields and hint_ 3 the order is 3, 4, 0, 1, 2. Where two fields
// share a name, the hint decides which one is found.
Field* Fields::Find(std::string_view name) {
  std::size_t n = fields_.size();
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t i = hint_ + k < n ? hint_ + k : hint_ + k - n;
    const std::string& fn = fields_[i].Name();
    // Callers nearly always spell the name as the table does: try the exact bytes first.
    if (fn.size() == name.size() && (fn.compare(name) == 0 || IEquals(fn, name))) {
      hint_ = i + 1 < n ? i + 1 : 0;
      // The pointer goes into the field list, which Load and Close clear: it must not be kept
      // across them.
      return &fields_[i];
    }
  }
  return nullptr;
}

Field& Fields::Item(std::string_view name) {
  if (Field* f = Find(name)) return *f;
  Raise(err::kItemNotFound, "ADODB.Fields",
        "Item cannot be found in the collection corresponding to the requested name or ordinal. (" +
            std::string(name) + ")");
}

Variant Field::Value() const { return rs_->CurrentValue(index_); }

namespace {
// A text that fits its text column is stored as it is: no conversion, no copy.
bool FitsAsIs(const Variant& v, const ColumnInfo& c) {
  const std::string* s = v.StringPtr();
  if (!s) return false;
  if (c.cls == TypeClass::LongText) return true;
  // The size is compared in bytes here, so a text of 6 two-byte characters does not pass for a
  // column of 10 and goes through ConvertForColumn; SetText counts its characters instead. A size
  // of 0 or less sets no limit.
  return c.cls == TypeClass::Text && (c.definedSize <= 0 || s->size() <= std::size_t(c.definedSize));
}
}  // namespace

void Field::SetValue(const Variant& value) {
  rs_->CheckUpdatable();
  if (FitsAsIs(value, info_)) rs_->SetFieldText(index_, *value.StringPtr());
  else rs_->SetFieldValue(index_, ConvertForColumn(value, info_));
}

void Field::SetText(std::string_view text) {
  rs_->CheckUpdatable();
  bool textColumn = info_.cls == TypeClass::Text || info_.cls == TypeClass::LongText;
  // The cheap tests come first: a text never has more characters than bytes, so Utf8Length runs
  // only when the byte count is over the limit.
  if (textColumn && (info_.cls == TypeClass::LongText || info_.definedSize <= 0 ||
                     text.size() <= std::size_t(info_.definedSize) ||
                     Utf8Length(text) <= std::size_t(info_.definedSize)))
    rs_->SetFieldText(index_, text);
  else
    rs_->SetFieldValue(index_, ConvertForColumn(Variant(text), info_));
}

// ---- Recordset ----

std::shared_ptr<Recordset> Recordset::Create() { return std::shared_ptr<Recordset>(new Recordset()); }

Recordset::Recordset() = default;

// Closing may still store a pending row and send the queue, and an error from that is lost here. A
// caller that must learn of it calls Close itself.
Recordset::~Recordset() {
  try {
    if (open_) Close();
  } catch (...) {
    // a destructor never throws
  }
}

// A recordset without a connection: CheckUpdatable refuses changes to it, and UpdateBatch and
// Close skip the queue. Each Field keeps a plain pointer to the recordset it belongs to.
std::shared_ptr<Recordset> Recordset::FromRows(std::vector<ColumnInfo> columns,
                                               std::vector<std::vector<Variant>> rows) {
  auto rs = Create();
  int i = 0;
  for (auto& c : columns) rs->fields_.fields_.push_back(Field(rs.get(), i++, std::move(c)));
  rs->fields_.layout_ = NextLayout();
  rs->rows_ = std::move(rows);
  rs->open_ = true;
  rs->cursor_ = adOpenStatic;
  rs->lock_ = adLockReadOnly;
  return rs;
}

void Recordset::CheckOpen() const {
  if (!open_) Raise(err::kObjectClosed, kSource, "Operation is not allowed when the object is closed.");
}

void Recordset::CheckUpdatable() const {
  CheckOpen();
  if (lock_ == adLockReadOnly || !conn_)
    Raise(err::kNotUpdatable, kSource,
          "Current Recordset does not support updating. This may be a limitation of the provider, or of the "
          "selected locktype.");
}

void Recordset::Open(std::string_view source, const std::shared_ptr<Connection>& connection, CursorTypeEnum cursor,
                     LockTypeEnum lock, int, const std::vector<Variant>& params) {
  if (open_) Raise(err::kObjectOpen, kSource, "Operation is not allowed when the object is open.");
  if (!connection || connection->State() != adStateOpen)
    Raise(3709, kSource,
          "The connection cannot be used to perform this operation. It is either closed or invalid in this "
          "context.");
  connection->CheckThread();
  conn_ = connection;
  source_ = std::string(source);
  cursor_ = cursor == adOpenUnspecified ? adOpenForwardOnly : cursor;
  lock_ = lock == adLockUnspecified ? adLockReadOnly : lock;
  sql_ = IsBareName(Trim(source_)) ? "SELECT * FROM " + conn_->QuoteIdentifier(Trim(source_)) : source_;
  SelectShape shape = ParseSelect(sql_);
  table_ = shape.table;
  params_ = params;
  // On SQLite a fetched row is found again by its rowid; it rides along as an
  // extra last column of simple single-table queries.
  rowidQuery_ = lock_ != adLockReadOnly && conn_->Kind() == DatabaseKind::Access && !table_.empty() &&
                shape.plainList;
  if (rowidQuery_) {
    // "SELECT a FROM t" becomes "SELECT a , _rowid_ FROM t". After the swap withRowid holds the
    // plain text, which the second swap puts back.
    std::string withRowid = sql_.substr(0, shape.fromPos) + ", _rowid_ " + sql_.substr(shape.fromPos);
    std::swap(sql_, withRowid);
    try {
      Load(params_);
    } catch (const ComponentError&) {
      // A view or a table without rowids: read it as it is.
      std::swap(sql_, withRowid);
      // Cleared before the second Load, which would otherwise strip a real column as if it were
      // the rowid. If the query itself was at fault, that Load raises its error to the caller.
      rowidQuery_ = false;
      Load(params_);
    }
  } else {
    Load(params_);
  }
  // Set last, so a load that throws leaves the recordset closed and Open may be called again.
  open_ = true;
}

void Recordset::SetBeforeSend(std::function<void()> beforeSend) {
  // Kept here as well as passed on, because Load drops the inserter and StoreNew gives the
  // callback to the next one.
  beforeSend_ = std::move(beforeSend);
  if (inserter_) inserter_->SetBeforeSend(beforeSend_);
}

void Recordset::Load(const std::vector<Variant>& params) {
  // Rows are added by the columns read now.
  inserter_.reset();
  ResultData r;
  conn_->backend().Run(sql_, params, &r);
  rowids_.clear();
  if (rowidQuery_ && !r.columns.empty()) {
    // The extra column and its value in each row go together, so callers never see them and
    // rowids_[i] belongs to rows_[i].
    r.columns.pop_back();
    rowids_.reserve(r.rows.size());
    for (auto& row : r.rows) {
      rowids_.push_back(std::int64_t(row.back().ToDouble()));
      row.pop_back();
    }
  }
  fields_.fields_.clear();
  fields_.hint_ = 0;
  fields_.layout_ = NextLayout();
  int i = 0;
  for (auto& c : r.columns) fields_.fields_.push_back(Field(this, i++, std::move(c)));
  rows_ = std::move(r.rows);
  pos_ = 0;
  added_ = 0;
  onAdded_ = false;
  editMode_ = adEditNone;
}

bool Recordset::Eof() const {
  CheckOpen();
  if (onAdded_) return false;
  // With 3 rows, position 3 is the end: Eof is true and Bof false. With no rows both are true at
  // position 0.
  return pos_ < 0 || std::size_t(pos_) >= rows_.size();
}

bool Recordset::Bof() const {
  CheckOpen();
  if (onAdded_) return false;
  return pos_ < 0 || rows_.empty();
}

long Recordset::RecordCount() const {
  CheckOpen();
  return long(rows_.size()) + added_;
}

void Recordset::MoveFirst() {
  CheckOpen();
  // Must precede the move, since StoreEdit finds its row by pos_. It may also set onAdded_, which
  // is why that is cleared afterwards.
  Update();
  pos_ = 0;
  onAdded_ = false;
}

void Recordset::MoveLast() {
  CheckOpen();
  Update();
  pos_ = rows_.empty() ? 0 : long(rows_.size()) - 1;
  onAdded_ = false;
}

void Recordset::MoveNext() {
  CheckOpen();
  Update();
  // The added row lies behind the loaded ones, so moving on from it reaches the end, whatever row
  // was current before AddNew.
  if (onAdded_) {
    onAdded_ = false;
    pos_ = long(rows_.size());
    return;
  }
  if (Eof()) NoCurrentRecord();
  ++pos_;
}

ado::Fields& Recordset::Fields() {
  CheckOpen();
  return fields_;
}

Variant Recordset::Pending(std::size_t i) const {
  return isText_[i] ? Variant(textBuf_[i]) : buffer_[i];
}

Variant Recordset::CurrentValue(int index) const {
  CheckOpen();
  // During an edit, and after an add until the cursor moves, values come from the buffers; a field
  // not assigned since AddNew reads as Null.
  if (editMode_ != adEditNone || onAdded_) return Pending(std::size_t(index));
  if (pos_ < 0 || std::size_t(pos_) >= rows_.size()) NoCurrentRecord();
  return rows_[std::size_t(pos_)][std::size_t(index)];
}

// Run by each field write: the first one copies the current row into the buffer, later ones return
// at once, as do writes after AddNew.
void Recordset::BeginEdit() {
  if (editMode_ != adEditNone) return;
  if (onAdded_)
    Raise(err::kNotUpdatable, kSource, "The row just added cannot be edited before the recordset is requeried.");
  if (pos_ < 0 || std::size_t(pos_) >= rows_.size()) NoCurrentRecord();
  editMode_ = adEditInProgress;
  buffer_ = rows_[std::size_t(pos_)];
  // The buffer now holds values of columns outside changedList_, so the next ResetBuffers has to
  // go over all of it.
  bufferClean_ = false;
  textBuf_.resize(buffer_.size());
  isText_.assign(buffer_.size(), 0);
  changed_.assign(buffer_.size(), 0);
  changedList_.clear();
}

void Recordset::ResetBuffers(std::size_t n) {
  // The texts keep their storage for the next row; only the values are reset.
  if (bufferClean_ && buffer_.size() == n && changed_.size() == n) {
    for (int i : changedList_) {
      auto k = std::size_t(i);
      if (!buffer_[k].IsNull()) buffer_[k] = Variant::Null();
      isText_[k] = 0;
      changed_[k] = 0;
    }
  } else {
    if (buffer_.size() != n) buffer_.assign(n, Variant::Null());
    else
      for (auto& v : buffer_)
        if (!v.IsNull()) v = Variant::Null();
    textBuf_.resize(n);
    isText_.assign(n, 0);
    changed_.assign(n, 0);
  }
  changedList_.clear();
  bufferClean_ = true;
}

void Recordset::SetFieldValue(int index, Variant&& converted) {
  BeginEdit();
  buffer_[std::size_t(index)] = std::move(converted);
  // Without this an earlier text for the column would win over the new value in Pending.
  isText_[std::size_t(index)] = 0;
  // A column assigned twice is listed once, at its first place, with its last value.
  if (!changed_[std::size_t(index)]) {
    changed_[std::size_t(index)] = 1;
    changedList_.push_back(index);
  }
}

void Recordset::SetFieldText(int index, std::string_view text) {
  BeginEdit();
  textBuf_[std::size_t(index)].assign(text);
  isText_[std::size_t(index)] = 1;
  if (!changed_[std::size_t(index)]) {
    changed_[std::size_t(index)] = 1;
    changedList_.push_back(index);
  }
}

void Recordset::AddNew() {
  CheckUpdatable();
  if (table_.empty())
    Raise(err::kNotUpdatable, kSource, "The recordset's query names no single table that rows could be added to.");
  // Stores the previous row while its values are still in the buffers, which ResetBuffers then
  // empties.
  Update();
  editMode_ = adEditAdd;
  onAdded_ = false;
  ResetBuffers(fields_.fields_.size());
}

void Recordset::CancelUpdate() {
  CheckOpen();
  if (editMode_ == adEditAdd) onAdded_ = false;
  // Drops the pending values only; a row already given to the inserter stays queued or sent.
  editMode_ = adEditNone;
}

void Recordset::Update() {
  if (editMode_ == adEditNone) return;
  EditModeEnum mode = editMode_;
  // A row that failed stays failed: the edit ends either way, so the next
  // AddNew does not store it again.
  editMode_ = adEditNone;
  if (mode == adEditAdd) {
    try {
      StoreNew();
    } catch (...) {
      onAdded_ = false;
      throw;
    }
    onAdded_ = true;
    ++added_;
  } else {
    // If this throws, rows_ still holds the row as it was read. Only after it succeeds are the
    // texts folded into the buffer and the row replaced.
    StoreEdit();
    for (std::size_t i = 0; i < buffer_.size(); ++i)
      if (isText_[i]) buffer_[i] = Variant(textBuf_[i]);
    isText_.assign(buffer_.size(), 0);
    rows_[std::size_t(pos_)] = buffer_;
  }
}

void Recordset::StoreNew() {
  conn_->CheckThread();
  if (!inserter_) {
    std::vector<ColumnInfo> columns;
    columns.reserve(fields_.fields_.size());
    for (const auto& f : fields_.fields_) columns.push_back(f.Info());
    inserter_ = std::make_unique<RowInserter>(conn_, table_, std::move(columns));
    inserter_->SetBeforeSend(beforeSend_);
  }
  // The values were converted as they were assigned.
  inserter_->AddNew();
  // Columns go in the order they were assigned: RowInserter reuses its column list while that
  // order repeats from row to row. Values are copied, since the added row is still read from these
  // buffers.
  for (int i : changedList_) {
    auto k = std::size_t(i);
    if (isText_[k]) inserter_->SetTextCopy(i, textBuf_[k]);
    else inserter_->SetConverted(i, buffer_[k]);
  }
  // Batch mode leaves the row in the queue, which RowInserter may send in parts inside a
  // transaction; other lock types send each row now.
  if (lock_ == adLockBatchOptimistic) inserter_->Update();
  else inserter_->Send();
}

std::string Recordset::WhereForRow(std::size_t row, std::vector<Variant>& params) const {
  const DatabaseKind kind = conn_->Kind();
  if (kind == DatabaseKind::Access) {
    if (rowids_.size() != rows_.size())
      Raise(err::kNotUpdatable, kSource, "The rows of this query cannot be located for updating.");
    params.push_back(Variant(double(rowids_[row])));
    return " WHERE _rowid_ = ?";
  }
  std::string where;
  // These are the values as last read, as an edit lives in the buffer until stored. A row changed
  // by someone else no longer matches, and the caller raises on the count of 0. For id 7 and a
  // Null name the text is id = ? AND name IS NULL, with 7 as its parameter.
  const auto& values = rows_[row];
  for (std::size_t i = 0; i < fields_.fields_.size(); ++i) {
    const Field& f = fields_.fields_[i];
    if (!Comparable(f.Info())) continue;
    where += where.empty() ? " WHERE " : " AND ";
    std::string name = conn_->QuoteIdentifier(f.Name());
    if (values[i].IsNull()) {
      where += name + " IS NULL";
    } else {
      where += name + " = ?";
      params.push_back(values[i]);
    }
  }
  // With no column to compare on, the statement would have no WHERE and reach the whole table.
  if (where.empty())
    Raise(err::kNotUpdatable, kSource, "The rows of this query cannot be located for updating.");
  // Identical rows all match, so the change is held to one; for SQL Server the callers put TOP (1)
  // in the statement's head.
  if (kind == DatabaseKind::MySQL) where += " LIMIT 1";
  if (kind == DatabaseKind::Oracle) where += " AND ROWNUM <= 1";
  return where;
}

void Recordset::StoreEdit() {
  conn_->CheckThread();
  std::string sets;
  std::vector<Variant> params;
  for (std::size_t i = 0; i < changed_.size(); ++i) {
    if (!changed_[i]) continue;
    if (!sets.empty()) sets += ", ";
    sets += conn_->QuoteIdentifier(fields_.fields_[i].Name()) + " = ?";
    params.push_back(Pending(i));
  }
  if (sets.empty()) return;
  std::string head = conn_->Kind() == DatabaseKind::SqlServer ? "UPDATE TOP (1) " : "UPDATE ";
  // WhereForRow appends its parameters, so the SET values must already be in params to match the
  // order of the marks.
  std::string sql = head + conn_->QuoteIdentifier(table_) + " SET " + sets + WhereForRow(std::size_t(pos_), params);
  if (conn_->backend().Run(sql, params, nullptr) == 0)
    Raise(err::kRowNotFound, kSource,
          "Row cannot be located for updating. Some values may have been changed since it was last read.");
}

void Recordset::Delete() {
  CheckUpdatable();
  CancelUpdate();
  if (onAdded_ || pos_ < 0 || std::size_t(pos_) >= rows_.size()) NoCurrentRecord();
  std::vector<Variant> params;
  std::string head = conn_->Kind() == DatabaseKind::SqlServer ? "DELETE TOP (1) FROM " : "DELETE FROM ";
  std::string sql = head + conn_->QuoteIdentifier(table_) + WhereForRow(std::size_t(pos_), params);
  if (conn_->backend().Run(sql, params, nullptr) == 0)
    Raise(err::kRowNotFound, kSource, "Row cannot be located for deleting.");
  // The position stays and so names the following row: deleting B from A, B, C leaves C current,
  // and a MoveNext would pass over it.
  rows_.erase(rows_.begin() + pos_);
  // Kept in step with rows_, because WhereForRow refuses when the two sizes differ.
  if (!rowids_.empty()) rowids_.erase(rowids_.begin() + pos_);
}

void Recordset::FlushQueue() {
  // Send also waits for rows that went out earlier in a transaction, so their errors surface here.
  if (inserter_) inserter_->Send();
}

void Recordset::UpdateBatch() {
  CheckOpen();
  Update();
  if (conn_) FlushQueue();
}

void Recordset::Close() {
  CheckOpen();
  // Rows given to Update are never dropped: a pending edit is stored and the
  // queue is sent before the recordset lets go of its connection.
  try {
    Update();
    if (conn_) FlushQueue();
  } catch (...) {
    // A failed Close still closes: the rest of the queue goes with the inserter, and the
    // destructor does not try again.
    open_ = false;
    inserter_.reset();
    conn_.reset();
    throw;
  }
  open_ = false;
  inserter_.reset();
  rows_.clear();
  rowids_.clear();
  fields_.fields_.clear();
  fields_.layout_ = 0;
  conn_.reset();
}

}  // namespace platform::ado
