#include "dunmere_rt/database/DbAccess.h"

#include <algorithm>
#include <chrono>

#include "dunmere_rt/common/AppGlobals.h"
#include "platform/ado/Ado.h"
#include "platform/ado/AdoErrors.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/LockWait.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Clock.h"

namespace dunmere_rt::dbaccess {

namespace ado = platform::ado;

std::shared_ptr<ado::Connection> NewConnection(std::string_view connectionString) {
  auto c = ado::Connection::Create();
  c->SetConnectionString(std::string(connectionString));
  c->SetCommandTimeout(G().gCommandTimeout);
  return c;
}

void EnsureOpen(const std::shared_ptr<ado::Connection>& connection) {
  if (!connection) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet);
  if (connection->State() == ado::adStateOpen) return;
  connection->SetCommandTimeout(G().gCommandTimeout);
  connection->Open();
}

namespace {

void TryWrite(ado::Connection& connection) {
  connection.BeginTrans();
  try {
    connection.Execute("DELETE FROM " + connection.QuoteIdentifier("history") + " WHERE 1 = 0");
  } catch (...) {
    connection.RollbackTrans();
    throw;
  }
  connection.RollbackTrans();
}

}  // namespace

void CheckWritable(const std::shared_ptr<ado::Connection>& connection,
                   const std::function<bool(int, bool)>& onWait) {
  EnsureOpen(connection);
  // A server waits for its own locks; an Access-kind file is tried without
  // waiting first, so that a lock held elsewhere is told before the wait.
  if (connection->Kind() != ado::DatabaseKind::Access) return TryWrite(*connection);
  constexpr std::chrono::milliseconds kRetry{250};
  const int bound = ado::LockWaitBoundSeconds(G().gCommandTimeout);
  connection->Execute("PRAGMA busy_timeout = 0");
  struct Restore {
    ado::Connection& c;
    ~Restore() {
      try {
        c.SetCommandTimeout(G().gCommandTimeout);
      } catch (const platform::ComponentError&) {
        // The connection keeps no wait; its next lock fails at once.
      }
    }
  } restore{*connection};
  // A wait for another program's lock, not one of the program's own: it
  // stays real under the test setting that passes those (a test that wants it
  // short sets the bound itself). Counted in tries, so that a fixed clock,
  // which moves by each try's sleep, bounds it as the real one does.
  const long tries = std::max(1L, long(bound) * 1000 / long(kRetry.count()));
  for (long attempt = 0;; ++attempt) {
    try {
      return TryWrite(*connection);
    } catch (const platform::ComponentError& e) {
      if (e.Number != ado::err::kTimeout || attempt >= tries) throw;
      if (onWait && onWait(bound, attempt == 0)) throw;
    }
    platform::Clock::Sleep(kRetry);
  }
}

std::shared_ptr<ado::Recordset> OpenTablesSchema(const std::shared_ptr<ado::Connection>& c) {
  EnsureOpen(c);
  return c->OpenSchema(ado::adSchemaTables,
                       {platform::Variant(), platform::Variant(), platform::Variant(), platform::Variant("TABLE")});
}

std::shared_ptr<ado::Recordset> OpenForReading(std::string_view sql, const std::shared_ptr<ado::Connection>& c,
                                               const std::vector<platform::Variant>& params) {
  EnsureOpen(c);
  auto rs = ado::Recordset::Create();
  rs->Open(sql, c, ado::adOpenStatic, ado::adLockReadOnly, -1, params);
  return rs;
}

std::shared_ptr<ado::Recordset> OpenForWriting(std::string_view sql, const std::shared_ptr<ado::Connection>& c,
                                               const std::vector<platform::Variant>& params) {
  EnsureOpen(c);
  auto rs = ado::Recordset::Create();
  rs->Open(sql, c, ado::adOpenDynamic, ado::adLockOptimistic, -1, params);
  return rs;
}

}  // namespace dunmere_rt::dbaccess
