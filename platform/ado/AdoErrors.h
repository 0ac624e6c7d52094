#pragma once
// The error numbers of the database access layer that callers branch on.
#include <string>
#include <string_view>

#include "platform/runtime/ComponentError.h"

namespace platform::ado::err {

constexpr ErrNum kUnspecified = HResult(0x80004005u);        // cannot reach or log in; file cannot be opened
constexpr ErrNum kNoValueGiven = HResult(0x80040E10u);       // a name in the SQL text is no column
constexpr ErrNum kStatementFailed = HResult(0x80040E14u);    // the database refused the statement
constexpr ErrNum kValueRejected = HResult(0x80040E21u);      // multiple-step error: a value the column cannot take
constexpr ErrNum kIntegrityViolation = HResult(0x80040E2Fu);
constexpr ErrNum kTimeout = HResult(0x80040E31u);
constexpr ErrNum kNoSuchTable = HResult(0x80040E37u);
constexpr ErrNum kRowNotFound = HResult(0x80040E38u);        // the fetched row to update is gone
constexpr ErrNum kWrongThread = HResult(0x8001010Eu);
constexpr ErrNum kProviderNotFound = HResult(0x800A0E7Au);   // no provider or driver for the string
constexpr ErrNum kTableExists = vb::kTableExists;            // 3010, DAO
constexpr ErrNum kItemNotFound = vb::kItemNotFound;          // 3265, no such field
constexpr ErrNum kNoCurrentRecord = 3021;                    // BOF or EOF is true
constexpr ErrNum kDatabaseExists = 3204;                     // DAO: the file is there already
constexpr ErrNum kFieldExists = 3191;                        // DAO: a field of that name is there
constexpr ErrNum kIndexExists = 3284;                        // DAO
constexpr ErrNum kNotUpdatable = 3251;                       // the recordset was opened read-only
constexpr ErrNum kObjectClosed = 3704;                       // operation on a closed object
constexpr ErrNum kObjectOpen = 3705;                         // operation on an open object

}  // namespace platform::ado::err

namespace platform::ado {

// What a write that found the database's disk full is told as, on every
// kind: what lies on that disk, the database's own words, and what to do.
std::string DiskFullText(std::string_view holding, std::string_view databaseText);
// Whether an error's text is one DiskFullText made: it stands as it is,
// whatever the write was of.
bool IsDiskFull(std::string_view description);
// What follows a server's own words when a run's connection to it was lost
// (or found lost): the likely causes, and what to do.
std::string_view LostConnectionAdvice();
// Whether an error's text tells a connection lost (or found lost) in a run:
// what went over that connection afterwards meets the same.
bool IsLostConnection(std::string_view description);

}  // namespace platform::ado
