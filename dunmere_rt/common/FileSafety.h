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

// Appends `bytes` to a log or trace file in one write (so entries of two
// writers never interleave), first emptying it when `truncate` is set. The
// file is made readable by its owner only, and one left readable by others
// (by an older version) is made so too: logs name servers, databases and
// users. Returns the reason when it cannot, else an empty text.
std::string AppendToOwnerOnlyFile(const std::filesystem::path& file, std::string_view bytes, bool truncate = false);

}  // namespace dunmere_rt
