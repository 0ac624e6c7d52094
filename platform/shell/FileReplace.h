#pragma once
// Whole-file reads and replacements for the files the system keeps in place
// (registry hives, the task engine's configuration and status files):
// a replacement writes a temporary file "<name>.tmpXXXXXX" in the same
// folder, flushes it, renames it over the file and flushes the folder, so a
// write that fails or is killed part-way leaves the old file whole.
// Results are errno values (0 for success), for each caller to map onto its
// own error numbers.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform::shell {

// The whole file into `text`: 0, ENOENT when there is no file, else errno.
int ReadWholeFile(const std::filesystem::path& file, std::string& text);
// Every byte, retrying short writes; false with errno set on a failure.
bool WriteAll(int fd, std::string_view data);
// Replaces the file by one holding the text, readable by its owner only.
// `midway`, when given, is called when half of the text is written (tests
// kill the writer there).
int ReplaceFileContent(const std::filesystem::path& file, std::string_view text, void (*midway)() = nullptr);
// Temporary files a killed writer left behind. Call it only under the lock
// that writers of the file hold, so no live writer's file is among them.
void RemoveStaleTemps(const std::filesystem::path& file);

}  // namespace platform::shell
