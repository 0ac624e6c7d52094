#pragma once
// Rows into one table through prepared INSERTs, queued and sent together:
// the add path of a recordset, and the narrow path the database writer takes
// for its rows without a recordset's per-field work.
//
// A row's texts may stay where the caller holds them (SetText): the queue
// keeps a view of each and SQLite binds it in place, so a text is never
// copied between the parsed answer and the database. The caller keeps such
// texts alive until the rows are sent: until Send or Post returns (a server
// that takes the rows while the caller goes on works on copies of them).
// SetTextCopy is for a text the caller does not keep. Values are converted
// by the column's declared type with the
// layer's one conversion table, and a value that does not fit raises
// 0x80040E21 before anything of it is kept, so the caller can pass it over.
//
// One INSERT per set of columns given (the rows of one record type mostly
// share one), or, on a server, one naming every column (SetEveryColumn), so
// that a table's rows share one statement and go several hundred at a time.
// Every INSERT names its columns: another program may reorder, add or drop
// a table's columns at any moment. (A server backend may send rows that give
// every column of the table without naming them, once it has read, inside
// the transaction that writes them, that the table has those columns.)
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/Ado.h"

namespace platform::ado {

struct QueuedRows;

class RowInserter {
 public:
  // Raises 0x80040E37 when the connection has no such table.
  RowInserter(std::shared_ptr<Connection> connection, std::string table);
  // The columns as a query of the table would give them (a recordset that
  // already read them hands them over); `wholeTable` when they are all of
  // the table's, in its order, as they were read (see QueuedRows::wholeRow).
  RowInserter(std::shared_ptr<Connection> connection, std::string table, std::vector<ColumnInfo> columns,
              bool wholeTable = false);
  // Rows not sent are dropped: a caller sends what it means to keep.
  ~RowInserter();
  RowInserter(const RowInserter&) = delete;
  RowInserter& operator=(const RowInserter&) = delete;

  const std::string& Table() const { return table_; }
  const std::shared_ptr<Connection>& ActiveConnection() const { return conn_; }
  int ColumnCount() const { return int(columns_.size()); }
  const ColumnInfo& Column(int i) const { return columns_[std::size_t(i)]; }
  // The position of a column, without regard to case; -1 when there is none.
  int Find(std::string_view name) const;
  // Tells these columns from any other inserter's or recordset's (never 0),
  // so a position found by name stays good while the layout is the same.
  std::uint64_t Layout() const { return layout_; }

  void SetEveryColumn(bool on) { everyColumn_ = on; }
  // Runs before queued rows are sent, whoever sends them (see Recordset::SetBeforeSend).
  void SetBeforeSend(std::function<void()> beforeSend) { beforeSend_ = std::move(beforeSend); }

  // Queues the row begun, if any, and begins a new one.
  void AddNew();
  // A text kept where it is until the rows are sent.
  void SetText(int column, std::string_view text) {
    // Nearly every text fits its text column: kept at once (see StoreText).
    const ColumnInfo& c = columns_[std::size_t(column)];
    if (c.cls == TypeClass::LongText ||
        (c.cls == TypeClass::Text && (c.definedSize <= 0 || text.size() <= std::size_t(c.definedSize)))) {
      Slot& s = slots_[std::size_t(column)];
      if (s.kind == Slot::Unset) set_[setCount_++] = column;
      s.kind = Slot::InPlace;
      s.data = text.data();
      s.size = text.size();
      return;
    }
    StoreText(column, text, false);
  }
  // A text copied first.
  void SetTextCopy(int column, std::string_view text);
  // A value converted by the column's type.
  void SetValue(int column, const Variant& value);
  // A value already converted for the column (ConvertForColumn), stored as it is.
  void SetConverted(int column, Variant value);
  bool IsSet(int column) const { return slots_[std::size_t(column)].kind != Slot::Unset; }
  // The value of the row begun (Null when not set).
  Variant Value(int column) const;
  // Queues the row begun; nothing when none is.
  void Update();
  // Drops the row begun.
  void CancelRow();
  // Queues the row begun and sends every queued row, in order, inside the
  // caller's transaction or one of its own; a row the database refuses
  // raises its error here.
  void Send();
  // Send without waiting for the database to store the rows: inside the
  // caller's transaction a server takes them while the caller goes on, and
  // a row it refuses raises its error at a later call of the connection,
  // at the latest at the commit, which then keeps nothing. Outside a
  // transaction the same as Send.
  void Post();

 private:
  struct Slot {
    enum Kind : std::uint8_t { Unset, InPlace, Copied, Value } kind = Unset;
    const char* data = nullptr;  // InPlace
    std::size_t at = 0, size = 0;  // InPlace: size; Copied: where in rowBytes_
  };
  struct Queued;
  void Init();
  void Mark(int column, Slot::Kind kind);
  void StoreText(int column, std::string_view text, bool copy);
  // Sends the queued rows; `wait`: and waits until they are stored (a refused
  // row raises its error here), else a server may still be taking them.
  void FlushQueue(bool wait);
  void KeepStorage(std::vector<Queued>& sent);
  bool GivesWholeRow(const std::vector<int>& cols) const;
  std::string InsertText(const std::vector<int>& cols) const;

  std::shared_ptr<Connection> conn_;
  std::string table_;
  std::vector<ColumnInfo> columns_;
  std::uint64_t layout_ = 0;
  mutable std::size_t hint_ = 0;  // callers set columns in the same order row after row
  bool everyColumn_ = false;
  bool wholeTable_ = false;  // columns_ are all of the table's, in its order
  std::function<void()> beforeSend_;

  // The row begun: a slot per column, the columns set in the order first set.
  bool begun_ = false;
  std::vector<Slot> slots_;
  std::vector<Variant> values_;
  // The first setCount_ of set_ (a place for every column: each is set once a row).
  std::vector<int> set_;
  std::size_t setCount_ = 0;
  std::string rowBytes_;  // the copied texts of the row begun

  std::vector<int> cols_, lastCols_, lastSet_;
  const std::string* lastSql_ = nullptr;
  bool lastWhole_ = false;  // lastSql_ names every column of the table
  std::map<std::vector<int>, std::string> sqlByColumns_;
  std::vector<Queued> queue_;  // in order; consecutive rows of one column set share an entry
  static constexpr std::size_t kSpareQueues = 4;
  std::vector<QueuedRows> spare_;  // emptied arrays of rows sent, for the next ones
  bool newEntry_ = true;
  std::size_t queuedRows_ = 0;
  bool sentUnwaited_ = false;  // rows sent inside the transaction that may not be stored yet
};

}  // namespace platform::ado
