#pragma once
// Makes a text safe to stand as a qbXML element or attribute value. The five
// markup characters and "@" become entity references; every character that
// Windows-1252 writes as a byte from 128 to 255 becomes "&#N;" with that byte
// value N (the euro sign "&#128;", e acute "&#233;"), which QuickBooks reads
// back through its own code page. Everything else, characters outside
// Windows-1252 included, passes unchanged. An ampersand is always escaped
// again, so "&amp;" becomes "&amp;amp;".
#include <string>
#include <string_view>

namespace Pavimo60 {

// How an upper-half character is referred to: by its Windows-1252 byte (what
// QuickBooks reads) or by its own code point (what any XML reader reads, as
// the task engine's files need: the euro sign "&#8364;").
enum class CharReference { Cp1252Byte, CodePoint };
std::string EscapeXml(std::string_view text, CharReference refs = CharReference::Cp1252Byte);

}  // namespace Pavimo60
