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

std::string EscapeXml(std::string_view text);

}  // namespace Pavimo60
