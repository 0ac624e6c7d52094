// Columns of a sync database found narrower than a text QuickBooks sent: the
// writer cuts the text to the column (and logs it), and the program that runs
// the writer tells its user which column it was and how to widen it. A
// database made before its columns were widened keeps them until it is made
// again; nothing is altered behind its owner's back.
//
// The board is process-wide: a populate writes on the background loader's
// thread, while the program tells on its own.
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Pavimo60/dbwriter/modAccess.h"
#include "platform/runtime/Text.h"

namespace Pavimo60::modAccess {

namespace {
struct Board {
  std::mutex m;
  std::set<std::string> seen;  // table.column, told once per process
  std::vector<std::string> notes;
};
Board& TheBoard() {
  static Board b;
  return b;
}
}  // namespace

std::string NarrowColumnNote(std::string_view table, std::string_view column, std::size_t holds,
                             std::size_t textLength) {
  return "Column " + std::string(column) + " of table " + std::string(table) + " holds " +
         platform::IntToText(std::int64_t(holds)) + " characters: a text of " +
         platform::IntToText(std::int64_t(textLength)) +
         " was cut to it. Create the database again (/CREATEDATABASE) to make the column wide enough; the table "
         "keeps its columns until then.";
}

void NoteNarrowColumn(std::string_view table, std::string_view column, std::size_t holds, std::size_t textLength) {
  Board& b = TheBoard();
  std::lock_guard lock(b.m);
  if (!b.seen.insert(platform::ToLower(std::string(table) + "." + std::string(column))).second) return;
  b.notes.push_back(NarrowColumnNote(table, column, holds, textLength));
}

std::vector<std::string> TakeColumnNotes() {
  Board& b = TheBoard();
  std::lock_guard lock(b.m);
  return std::exchange(b.notes, {});
}

}  // namespace Pavimo60::modAccess
