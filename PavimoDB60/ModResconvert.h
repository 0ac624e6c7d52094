#pragma once
// Turning a resource of the library into a file: the template text and the
// template databases are written out this way for database creation.
#include <cstdint>
#include <string>
#include <string_view>

namespace PavimoDB60 {

// A temporary file name in folder (the system's temporary folder when empty)
// made of the first three characters of prefix, a hexadecimal number and
// ".tmp". With unique 0 the number is chosen so that the name is new and the
// file is created, empty and readable by its owner only; otherwise the number
// is unique itself and no file is made. False (fileName empty) when there is
// no usable folder or no name could be made.
bool GetTempXmlFileName(std::string folder, std::string_view prefix, std::int16_t unique,
                        std::string& fileName);

// Writes exactly the bytes of resource id (of resourceType "Custom", compared
// without regard to case) to path, creating or replacing the file. Returns 0,
// or the number of the error that stopped it (326 no such resource, 75 or 76
// when path cannot be written). Raises nothing.
//
// The bytes go to a new private file beside path that is then renamed onto
// it, so a link planted at path (the template database's fixed name lies in
// a folder every user can write) is replaced, never followed.
std::int32_t SaveResourceToFile(std::int16_t id, std::string_view resourceType, const std::string& path);

// The part of text before its first NUL; the whole text when it holds none.
std::string TrimAtNull(std::string_view text);
std::string_view TrimAtNullView(std::string_view text);

// The fixed name of the template database file in the data folder.
inline constexpr const char* kTemplateDatabaseFileName = "TmpQelCR302K.sys";

}  // namespace PavimoDB60
