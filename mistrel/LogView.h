#pragma once
// Reading a delimited log file for the error-log viewer: one row of four
// fields (Date, Value, Subject, Description) per line; empty lines and lines
// holding "*" are skipped, fields beyond the fourth are dropped. A line whose
// first field is no date, after a row that begins with one, goes on that
// row's Description (joined as the log joins a message's lines, " | "):
// logs of older versions hold a message's advice on lines of their own.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Mistrel {

using LogRow = std::array<std::string, 4>;

inline constexpr std::int32_t kLogFileNotFound = std::int32_t(0x800401F4u);
inline constexpr std::int32_t kLogFileNotOpened = std::int32_t(0x800401F5u);

// The character a Delimeter value splits at: ',' for 2, ' ' for 3, tab for any other.
char DelimiterChar(std::int32_t delimeter);

// Reads the file (single-byte code page; the rows come back in UTF-8).
// Raises 0x800401F4 "File not found." for a missing file and 0x800401F5
// "Could not open the file." for one that cannot be opened.
std::vector<LogRow> ReadLogFile(const std::string& path, std::int32_t delimeter);

// Empties the file (made anew), as the viewer's "clear" does.
void ClearLogFile(const std::string& path);

}  // namespace Mistrel
