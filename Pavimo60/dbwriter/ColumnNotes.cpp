// Columns of a sync database that are not as the program made them, each told
// once: one found narrower than a text QuickBooks sent (the writer cuts the
// text to the column, and logs it), one the writer has values for that the
// table lacks, and one of the table's that the program does not make (another
// program added it). The program that runs the writer tells its user which
// column it was and what to do. A database keeps its columns until it is made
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

namespace {
// `note` once per table and column for each of its kinds.
void NoteOnce(std::string_view kind, std::string_view table, std::string_view column, std::string note) {
  Board& b = TheBoard();
  std::lock_guard lock(b.m);
  if (!b.seen.insert(platform::ToLower(std::string(kind) + ":" + std::string(table) + "." + std::string(column)))
           .second)
    return;
  b.notes.push_back(std::move(note));
}
}  // namespace

void NoteNarrowColumn(std::string_view table, std::string_view column, std::size_t holds, std::size_t textLength) {
  NoteOnce("narrow", table, column, NarrowColumnNote(table, column, holds, textLength));
}

void NoteColumnLacking(std::string_view table, std::string_view column) {
  NoteOnce("lacking", table, column,
           "Table " + std::string(table) + " has no column " + std::string(column) +
               ": what QuickBooks gives for it is not stored. Create the database again (/CREATEDATABASE) to give "
               "the table every column; the table keeps its columns until then.");
}

void NoteColumnNotMade(std::string_view table, std::string_view column) {
  NoteOnce("foreign", table, column,
           "Column " + std::string(column) + " of table " + std::string(table) +
               " is not one this program makes: it gives itself a value (a default, NOT NULL or generated), so the "
               "program writes nothing into it and every row takes the column's own value. Create the database "
               "again (/CREATEDATABASE) to give the table the program's columns; the table keeps its columns until "
               "then.");
}

std::vector<std::string> TakeColumnNotes() {
  Board& b = TheBoard();
  std::lock_guard lock(b.m);
  return std::exchange(b.notes, {});
}

}  // namespace Pavimo60::modAccess
