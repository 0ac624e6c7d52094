#pragma once
// Another program's session on a MySQL-kind server: a raw ODBC connection,
// which the database layer does not count among the program's own. Each
// statement runs to its end (LOCK TABLES, FLUSH TABLES WITH READ LOCK, a
// SELECT ... FOR UPDATE in a transaction hold what they took until the
// session lets go); RunApart runs one that itself waits, on a thread of its
// own. The session ends at the end of the scope, letting go of everything.
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <string>
#include <thread>

namespace platform::ado::testing {

class OtherServerSession {
 public:
  explicit OtherServerSession(const std::string& connectionString) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    SQLCHAR out[1024];
    SQLSMALLINT len = 0;
    std::string cs = connectionString;
    EXPECT_TRUE(SQL_SUCCEEDED(SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), SQL_NTS, out,
                                               sizeof out, &len, SQL_DRIVER_NOPROMPT)))
        << "the other session could not connect";
  }
  ~OtherServerSession() {
    if (apart_.joinable()) apart_.join();
    SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
  }
  OtherServerSession(const OtherServerSession&) = delete;
  OtherServerSession& operator=(const OtherServerSession&) = delete;

  void Run(const std::string& sql) {
    SQLHSTMT st = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st);
    std::string text = sql;
    SQLRETURN rc = SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    EXPECT_TRUE(SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) << sql;
    SQLFreeHandle(SQL_HANDLE_STMT, st);
  }
  // A statement that waits itself (an ALTER behind another session's
  // transaction): it runs on while the test goes on.
  void RunApart(const std::string& sql) {
    apart_ = std::thread([this, sql] { Run(sql); });
  }

 private:
  SQLHENV env_ = SQL_NULL_HENV;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  std::thread apart_;
};

}  // namespace platform::ado::testing
