#pragma once
// Files of the program that hold settings (the registry hive, RefreshTable.xml):
// written whole or not at all, readable by their owner only, and refused when
// another user could have changed them, since a changed settings file can
// point a scheduled refresh at another database.
#include <filesystem>
#include <string>
#include <string_view>

namespace dunmere_rt {

// Raises 70 (Permission denied, source "Dunmere Real Time") with a message
// naming the file and the remedy when the file belongs to another user or
// when its group or others may write it. A missing file passes.
void CheckOwnerOnly(const std::filesystem::path& file, std::string_view what);

// Replaces the file by `bytes`: a temporary file in the same folder (mode
// 0600), flushed, then renamed over the old one, so a reader or a crash sees
// the old file or the new one, never a part. Raises 75 with the reason when
// it cannot; the old file then stays.
void WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace dunmere_rt
