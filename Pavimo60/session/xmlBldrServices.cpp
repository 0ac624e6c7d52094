/*
 * Turns a numeric code into its row's collection key, with both public lookups sharing one helper
 * and differing only in the table passed.
 */
#include "Pavimo60/session/xmlBldrServices.h"

#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/PVEnum.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/enums/pvEnumValue.h"

namespace Pavimo60 {

namespace {

std::string KeyOf(std::int32_t table, std::int32_t code) {
  EnsureLibraryStarted();
  // Codes must fit in 16 bits: the cast narrows 65537 to 1, which selects another row.
  auto value = modQBObjLib::EnumTable(table)->ItemByCode(static_cast<std::int16_t>(code));
  return value->CollectionKey();
}

}  // namespace

std::string ObjectTypeKey(std::int32_t code) { return KeyOf(voeObjectType, code); }

std::string DateMacroKey(std::int32_t code) { return KeyOf(voeDateMacro, code); }

}  // namespace Pavimo60
