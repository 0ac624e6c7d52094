#pragma once
// Errors raised by components: a number, a source and a description, as the
// system's callers branch on them. Numbers are 32-bit signed values, so the
// component-error range 0x8004xxxx compares as the negative numbers callers
// have always seen.
#include <cstdint>
#include <exception>
#include <string>

namespace platform {

using ErrNum = std::int32_t;

constexpr ErrNum HResult(std::uint32_t v) { return static_cast<ErrNum>(v); }

// Base of component errors: 0x80040000 plus a small number.
constexpr ErrNum kComponentErrorBase = HResult(0x80040000u);

class ComponentError : public std::exception {
 public:
  ComponentError(ErrNum number, std::string source, std::string description);
  ErrNum Number;
  std::string Source;
  std::string Description;
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  std::string what_;
};

[[noreturn]] void Raise(ErrNum number, std::string source, std::string description);

// The run-time error numbers the system branches on, with their standard texts.
namespace vb {
constexpr ErrNum kReturnWithoutGosub = 3;
constexpr ErrNum kInvalidProcedureCall = 5;   // "Invalid procedure call or argument"
constexpr ErrNum kOverflow = 6;               // "Overflow"
constexpr ErrNum kOutOfMemory = 7;
constexpr ErrNum kSubscriptOutOfRange = 9;    // "Subscript out of range"
constexpr ErrNum kDivisionByZero = 11;
constexpr ErrNum kTypeMismatch = 13;          // "Type mismatch"
constexpr ErrNum kFileNotFound = 53;          // "File not found"
constexpr ErrNum kFileAlreadyOpen = 55;
constexpr ErrNum kFileAlreadyExists = 58;
constexpr ErrNum kBadFileMode = 54;
constexpr ErrNum kInputPastEnd = 62;
constexpr ErrNum kPermissionDenied = 70;      // "Permission denied"
constexpr ErrNum kPathFileAccessError = 75;
constexpr ErrNum kPathNotFound = 76;          // "Path not found"
constexpr ErrNum kObjectVariableNotSet = 91;  // "Object variable or With block variable not set"
constexpr ErrNum kInvalidUseOfNull = 94;
constexpr ErrNum kCantCreateObject = 429;     // "ActiveX component can't create object"
constexpr ErrNum kObjectDoesntSupport = 438;  // "Object doesn't support this property or method"
constexpr ErrNum kKeyAlreadyExists = 457;     // "This key is already associated with an element of this collection"
constexpr ErrNum kItemNotFound = 3265;        // "Item cannot be found in the collection..."
constexpr ErrNum kTableExists = 3010;         // "Table already exists"

// Standard description of a run-time error number, "Application-defined or
// object-defined error" for numbers without one.
const char* Description(ErrNum number);
[[noreturn]] void RaiseVb(ErrNum number, std::string source = "");
}  // namespace vb

}  // namespace platform
