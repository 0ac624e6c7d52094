#pragma once
// Shared routines of the library: turning entity references back into text,
// raising an internal-inconsistency error, and the hook for response elements
// a reader does not know.
#include <string>
#include <string_view>
#include <vector>

namespace Pavimo60::modQBObjLib {

// Turns "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" and "&#64;" back into their
// characters, pass after pass until none is left, so a text escaped several
// times comes back whole. No other entity or numeric reference is decoded.
std::string UnescapeXml(std::string_view text);
// Unescapes every element in place, first to last.
void UnescapeXmlArray(std::vector<std::string>& texts);

// Raises 0x800403EB with Source "Pavimo: " + objectName and the message.
[[noreturn]] void RaiseObjectError(std::string_view objectName, std::string_view message);

// Called by response readers for every element they do not recognise (with
// "Unknown Field: " + the tag name). Unknown elements are ignored and reading
// goes on: newer QuickBooks versions add elements.
void ReportUnknownField(std::string_view objectName, std::string_view message);

}  // namespace Pavimo60::modQBObjLib
