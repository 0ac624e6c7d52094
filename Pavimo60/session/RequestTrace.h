#pragma once
// The request trace: every qbXML request sent and every response received,
// written as text for examining afterwards.
//
// Two destinations: the thread's session trace (QBConnection::SetDebugLogPath,
// with a header and a closing line) and one builder's own trace file
// (xmlBldr::TracePath). Both hold company data, so they are created readable
// by their owner only, and card numbers, identity numbers and passwords are
// masked before anything is written. A trace is never held open: every write
// opens, appends and closes. Writing an entry never fails a send.
#include <string>
#include <string_view>

namespace Pavimo60 {

namespace RequestTrace {

// Writes one entry line to the session trace when one is open on the thread,
// else to `builderTracePath` when that is set; otherwise does nothing.
// Declarations listed in StripDeclarations are removed and secrets masked.
// Failures are swallowed.
void WriteEntry(std::string_view text, const std::string& builderTracePath);

// The builder trace of one NewSendRequest: created (emptied) with "<Trace>"
// before the send, "</Trace>" appended after it. Raise the file error when
// the file cannot be created or written.
void StartBuilderTrace(const std::string& path);
void EndBuilderTrace(const std::string& path);

// The session trace: the header line in a new (emptied) file, and the closing
// line. Both return false when the file could not be written.
struct Header {
  std::string companyPath;
  std::string qbxmlVersion;
  std::string productName;
  std::string majorVersion;
  std::string minorVersion;
  std::string libraryVersion;
};
bool OpenSessionTrace(const std::string& path, const Header& header);
bool CloseSessionTrace(const std::string& path);

// The text with the XML declaration of qbXML 1.0 requests and the DOCTYPEs of
// the desktop versions removed.
std::string StripDeclarations(std::string_view text);
// The text with the content of secret elements masked: card numbers keep
// their last four digits, identity numbers and passwords are hidden whole.
std::string MaskSecrets(std::string_view text);

}  // namespace RequestTrace

// UTF-8 text as the single-byte (Windows-1252) files of the library hold it;
// a character the code page lacks is written as a numeric reference, so it
// survives a read back through an XML parser.
std::string SingleByteFileText(std::string_view utf8);

}  // namespace Pavimo60
