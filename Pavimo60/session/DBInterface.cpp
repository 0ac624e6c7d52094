/*
 * Holds the one process-wide database writer and passes work to it, either as a whole response
 * document or as a table load spread over several writes. Calls look the writer up when they run,
 * so it must be installed before the first of them. Progress, cancel and the recursive-updates
 * switch travel through the session state, which the writer reads and sets. TableLoad brackets its
 * writes with a begin and exactly one end.
 */
#include "Pavimo60/session/DBInterface.h"

#include <mutex>

#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/xmlBldr.h"

namespace Pavimo60 {

namespace {
std::mutex g_writerMu;
std::shared_ptr<DatabaseWriter> g_writer;
}  // namespace

void InstallDatabaseWriter(std::shared_ptr<DatabaseWriter> writer) {
  std::lock_guard<std::mutex> lock(g_writerMu);
  g_writer = std::move(writer);
}

// Copies the pointer under the lock, so the caller's writer stays alive even if another is
// installed meanwhile, and no writer code runs while the lock is held.
std::shared_ptr<DatabaseWriter> RequireDatabaseWriter() {
  std::shared_ptr<DatabaseWriter> w;
  {
    std::lock_guard<std::mutex> lock(g_writerMu);
    w = g_writer;
  }
  if (!w)
    platform::Raise(platform::HResult(0x80040B5Eu), "Pavimo:ModAccess",
                    "This version of pavimo does not support this feature.");
  return w;
}

// A writer that does not override this refuses explicit calls by raising.
void DatabaseWriter::Write(pugi::xml_node, const std::string&, platform::OleDate&, const WriterCall&) {
  platform::Raise(platform::HResult(0x80040B5Eu), "Pavimo:ModAccess", "This writer takes no explicit calls.");
}

std::shared_ptr<platform::ado::Connection> DatabaseWriter::ConnectionFor(const std::string&) {
  platform::Raise(platform::HResult(0x80040B5Eu), "Pavimo:ModAccess", "This writer takes no explicit calls.");
}

void HandToDatabaseWriter(const pugi::xml_document& doc, const std::string& databasePath,
                          const std::string& tableName, platform::OleDate& startDate) {
  // Read first, so a document without a response element raises before a writer is looked for.
  auto response = RequireFirstResponseElement(doc);
  RequireDatabaseWriter()->GenMakeDBRecs(response, databasePath, tableName, startDate);
}

std::shared_ptr<DBInterface> DBInterface::Create() {
  EnsureLibraryStarted();
  return std::make_shared<DBInterface>();
}

void DBInterface::DynUpdateInit() { RequireDatabaseWriter()->InitDynamicRefresh(); }

void DBInterface::DynProcessUpdates() { RequireDatabaseWriter()->ProcessDynamicRefresh(); }

bool DBInterface::DatabaseRecursiveUpdates() const {
  return SessionState::Current().DatabaseRecursiveUpdates;
}

void DBInterface::SetDatabaseRecursiveUpdates(bool on) {
  SessionState::Current().DatabaseRecursiveUpdates = on;
}

void DBInterface::SendOutputToDB(const pugi::xml_document& domDoc, const std::string& mdbPath,
                                 const std::string& tableName, std::int32_t totalRecs,
                                 std::int32_t currentRec, bool& cancelRet,
                                 platform::OleDate& startDate) {
  auto& s = SessionState::Current();
  s.WriterProgressBase = currentRec;
  s.WriterProgressTotal = totalRecs;
  // The total belongs to this one document, however the write ends.
  struct ResetTotal {
    SessionState& s;
    // Runs on a raise as well, so a later write does not inherit this document's total.
    ~ResetTotal() { s.WriterProgressTotal = 0; }
  } reset{s};
  HandToDatabaseWriter(domDoc, mdbPath, tableName, startDate);
  // Reached only when the write returns; after a raise the caller's flag keeps its old value.
  cancelRet = s.WriterCancel;
}

TableLoad::TableLoad(std::shared_ptr<platform::ado::Connection> connection, const std::string& tableName)
    : writer_(RequireDatabaseWriter()), connection_(std::move(connection)) {
  // If this raises, the object was never built and its destructor does not run, so no EndTableLoad
  // follows.
  writer_->BeginTableLoad(connection_, tableName);
}

void TableLoad::End() {
  if (ended_) return;
  // Set before the call: if the commit raises, the destructor finds the load ended and does not
  // end it a second time.
  ended_ = true;
  writer_->EndTableLoad(completed_);
}

TableLoad::~TableLoad() {
  // An exception leaving a destructor would terminate the program; callers who need the commit's
  // error call End() themselves.
  try {
    End();
  } catch (...) {
    // A commit that fails here has rolled back: the table is as it was.
  }
}

bool DBInterface::TableWasEmpty() const { return RequireDatabaseWriter()->LastTableWasEmpty(); }

}  // namespace Pavimo60
