#pragma once
// Where the program's failures end up: the error log "dunlog.txt" in the log
// folder, and, when error reporting is switched on, the report dialog of the
// error-report library.
//
// Each log entry is an empty line and one line of four tab-separated fields:
// the date and time, the error number, the source and the message, in the
// single-byte code page, lines ended by CR LF. Passwords in the message or
// source are masked before anything is written; their line breaks become
// " | " and their tabs blanks, so that an entry stays one line of four
// fields (a message box shows the same text on its lines).
#include <cstdint>
#include <string>
#include <string_view>

namespace dunmere_rt::modMistrel {

// The class name under which the error-report library registers its object.
inline constexpr std::string_view kMistrelClass = "Mistrel.Mistrel";
// The settings value that holds the address receiving error reports, and its default.
inline constexpr std::string_view kReportAddressValue = "ErrorReportAddress";
inline constexpr std::string_view kDefaultReportAddress = "support@kelvaro.com";
// Status panel 1 of the main window after an error was logged without a report.
inline constexpr std::string_view kErrorsLoggedNotice = "ERROR(S) LOGGED.";
// "6.0  (6.0.12)": the program's version as the report dialog and the About box show it.
std::string VersionText();

void InitMistrel();
void HandleError(std::string_view message, std::int32_t number, std::string_view source,
                 std::string_view attachmentPath = {});
void WriteErrorLog(std::string_view message, std::int32_t number, std::string_view source);
void OpenErrorLog();
// The error log in the report library's viewer (tab-delimited); a log not
// written yet says "No log file exist.", and any other failure of the viewer
// opens the log with the desktop's program instead.
void ViewErrorLog();
// gLogFolder followed by "dunlog.txt" (the folder set up when it was not).
std::string ErrorLogPath();

}  // namespace dunmere_rt::modMistrel
