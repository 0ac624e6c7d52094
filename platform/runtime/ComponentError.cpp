/*
 * Builds and throws the one exception type used for component errors. Raise takes the description
 * from its caller, while RaiseVb looks it up by number, so handlers can branch on Number in both
 * cases.
 */
#include "platform/runtime/ComponentError.h"

namespace platform {

ComponentError::ComponentError(ErrNum number, std::string source, std::string description)
    : Number(number), Source(std::move(source)), Description(std::move(description)) {
  // Composed once, because what() hands out a pointer into this string. It reads the members, as
  // the parameters have already been moved from. Source "Loader" with "Overflow" gives "Loader:
  // Overflow"; an empty source gives "Overflow" alone.
  what_ = Source.empty() ? Description : Source + ": " + Description;
}

void Raise(ErrNum number, std::string source, std::string description) {
  throw ComponentError(number, std::move(source), std::move(description));
}

namespace vb {
// Returns string literals, so the pointer stays valid for the whole run and needs no freeing.
const char* Description(ErrNum number) {
  switch (number) {
    case kReturnWithoutGosub: return "Return without GoSub";
    case kInvalidProcedureCall: return "Invalid procedure call or argument";
    case kOverflow: return "Overflow";
    case kOutOfMemory: return "Out of memory";
    case kSubscriptOutOfRange: return "Subscript out of range";
    case kDivisionByZero: return "Division by zero";
    case kTypeMismatch: return "Type mismatch";
    case kFileNotFound: return "File not found";
    case kBadFileMode: return "Bad file mode";
    case kFileAlreadyOpen: return "File already open";
    case kFileAlreadyExists: return "File already exists";
    case kInputPastEnd: return "Input past end of file";
    case kPermissionDenied: return "Permission denied";
    case kPathFileAccessError: return "Path/File access error";
    case kPathNotFound: return "Path not found";
    case kObjectVariableNotSet: return "Object variable or With block variable not set";
    case kInvalidUseOfNull: return "Invalid use of Null";
    case kCantCreateObject: return "ActiveX component can't create object";
    case kObjectDoesntSupport: return "Object doesn't support this property or method";
    case kKeyAlreadyExists: return "This key is already associated with an element of this collection";
    case kItemNotFound: return "Item cannot be found in the collection corresponding to the requested name or ordinal.";
    case kTableExists: return "Table already exists.";
    // Reached by any number without a case above, including the negative ones built on
    // kComponentErrorBase.
    default: return "Application-defined or object-defined error";
  }
}

void RaiseVb(ErrNum number, std::string source) {
  throw ComponentError(number, std::move(source), Description(number));
}
}  // namespace vb

}  // namespace platform
