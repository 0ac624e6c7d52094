#pragma once
// The library module's enumeration routines: the conversions between codes,
// display texts and qbXML tags that list, item, transaction and report classes
// call, the collection-key rule, the thread's tables, and the start-up routine
// that fills them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Pavimo60/enums/EnumTypes.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class Enumerations;
class PVEnum;
class pvEnumValue;

namespace modQBObjLib {

// The collection-key rule: a text with every space (U+0020 only) removed;
// letter case is kept. Any other value is returned unchanged.
std::string MakeCollectionKey(std::string_view text);
inline std::string MakeCollectionKey(const char* text) { return MakeCollectionKey(std::string_view(text)); }
inline std::string MakeCollectionKey(const std::string& text) { return MakeCollectionKey(std::string_view(text)); }
platform::Variant MakeCollectionKey(const platform::Variant& value);

// Conversions on the table numbered `table` (a voEnumerationType) of the
// thread's Enumerations. They raise to the caller and never return an empty
// text or 0 for a miss:
// a table number out of range, a code outside 16 bits or without a row raises
// err::kInvalidEnumValue (Source "Pavimo");
std::string EnumToText(std::int32_t code, std::int32_t table);
std::string EnumToXMLTag(std::int32_t code, std::int32_t table);
// a table number out of range or a text without a row raises
// err::kInvalidEnumString (Source "Pavimo"). A display text is matched by its
// key (spaces and letter case ignored); a tag only exactly.
std::int32_t TextToEnum(std::string_view text, std::int32_t table);
std::int32_t XMLTagToEnum(std::string_view tag, std::int32_t table);

// The thread's set of tables, made empty on first use; Count is 0 until the
// start-up has filled it.
std::shared_ptr<Enumerations> ThreadEnumerations();
// The thread's own table n (1 to 56) and its done-status table, as the start-up
// made them; later changes to Enumerations do not replace them. Raise 91 before
// the start-up has run on the thread, 9 for a number outside 1 to 56.
std::shared_ptr<PVEnum> EnumTable(std::int32_t table);
std::shared_ptr<PVEnum> DoneStatusTable();

// A report descriptor with the given fields; the code is narrowed to 16 bits
// (outside that range raises 6).
std::shared_ptr<pvEnumValue> NewReportDescriptor(std::int32_t code, std::string_view description,
                                                 qbEnumReportType reportType,
                                                 qbEnumReportGroups reportGroup, bool needAccount,
                                                 bool needEntity, bool noCalendarAllowed,
                                                 bool noDateAllowed, bool hasTxns,
                                                 std::string_view xmlTag);
// Fills the thread's report catalogue (table 30) with the 89 reports in code
// order, making the table when the thread has none yet.
void InitReportCatalogue();

// The start-up routine. Sets the library defaults on every run; on the first
// run of a thread (while its Enumerations is empty) also registers and fills
// the 56 tables, the done-status table and the report catalogue, and makes the
// thread's database log (SessionState::DBLog). Library
// objects run it through EnsureLibraryStarted(), once per thread.
void Main();

}  // namespace modQBObjLib
}  // namespace Pavimo60
