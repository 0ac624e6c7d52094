#include "dunmere_rt/database/DbAccess.h"

#include "dunmere_rt/common/AppGlobals.h"
#include "platform/ado/Ado.h"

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

void CheckWritable(const std::shared_ptr<ado::Connection>& connection) {
  EnsureOpen(connection);
  connection->BeginTrans();
  try {
    connection->Execute("DELETE FROM " + connection->QuoteIdentifier("history") + " WHERE 1 = 0");
  } catch (...) {
    connection->RollbackTrans();
    throw;
  }
  connection->RollbackTrans();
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
