#pragma once
// Every error the database library raises itself: numbers (component-error
// base 0x80040000 plus an offset), their fixed descriptions and the sources.
#include "platform/runtime/ComponentError.h"

namespace PavimoDB60 {

namespace src {
constexpr const char* kPavimoDB = "PavimoDB";
constexpr const char* kPavimoDBLower = "pavimoDB";
}  // namespace src

namespace err {
using platform::ErrNum;
using platform::kComponentErrorBase;
constexpr ErrNum kOverlapTooSmall = kComponentErrorBase;
constexpr ErrNum kNoDatabaseName = kComponentErrorBase + 1000;
constexpr ErrNum kEmptyConnectionString = kComponentErrorBase + 1001;
constexpr ErrNum kInvalidTable = kComponentErrorBase + 1002;
constexpr ErrNum kChildTableNotSelectable = kComponentErrorBase + 1003;
// A database name that cannot be written into a statement safely.
constexpr ErrNum kInvalidDatabaseName = kComponentErrorBase + 1004;
// Creation ended with tables of the layout missing.
constexpr ErrNum kTablesMissing = kComponentErrorBase + 1005;
// Another populate or refresh run holds the database.
constexpr ErrNum kDatabaseInUse = kComponentErrorBase + 1006;
constexpr ErrNum kTableNotSupported = kComponentErrorBase + 3000;
constexpr ErrNum kReportTableNameBlank = kComponentErrorBase + 3021;
constexpr ErrNum kReportTableIsSyncTable = kComponentErrorBase + 3022;
// The report's table exists and is not one an export made.
constexpr ErrNum kReportTableNotReport = kComponentErrorBase + 3023;
constexpr ErrNum kConnectRequired = kComponentErrorBase + 30004;
constexpr ErrNum kOpenDatabaseRequired = kComponentErrorBase + 30005;
// The thread's QuickBooks session is open on another company file than the
// one this object was connected to.
constexpr ErrNum kOtherCompanyFile = kComponentErrorBase + 30006;
constexpr ErrNum kFileRead = platform::HResult(0xFECBBDE5u);
constexpr ErrNum kNotConnectedToQuickBooks = -1;
}  // namespace err

namespace msg {
constexpr const char* kOverlapTooSmall = "RefreshOverlapSeconds must be at least 1";
constexpr const char* kNoDatabaseName =
    "Database Name no specified. Please specify a database name and then try again.";
constexpr const char* kEmptyConnectionString = "Empty ConnectionString passed.";
constexpr const char* kInvalidTable = "Invalid table specified:";
constexpr const char* kChildTableNotSelectable = "Child tables cannot be selected.";
constexpr const char* kTableNotSupported = "This table is not support by your version of QuickBooks";
constexpr const char* kReportTableNameBlank = "ReportTableName cannot be blank";
constexpr const char* kReportTableIsSyncTable = "The report cannot be saved in a table of the sync database: ";
constexpr const char* kReportTableNotReport = "The report cannot be saved in the table ";
constexpr const char* kReportTableNotReportTail = ": the table holds other data than an exported report";
constexpr const char* kConnectRequired = "You must invoke the Connect method before calling this method";
constexpr const char* kOpenDatabaseRequired = "You must call OpenDatabase before calling this method";
constexpr const char* kFileRead = "File Read error";
constexpr const char* kNotConnectedToQuickBooks = "You must be connected to QuickBooks to access this property";
constexpr const char* kTableAlreadyExists = "Table already exists";
constexpr const char* kMySqlUnreachable =
    "[MySQL][ODBC 3.52 Driver]Can't connect to MySQL server on 'localhost' (10061)";
}  // namespace msg

}  // namespace PavimoDB60
