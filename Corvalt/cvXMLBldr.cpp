/*
 * Builds XML text by appending finished pieces to one list, which GetXML joins and SaveToFile
 * writes out. Values are escaped on the way in; tag names, attribute names and inserted XML go in
 * as given, so the caller answers for their form and for the nesting. ReadXml leaves the list
 * alone.
 */
#include "Corvalt/cvXMLBldr.h"

#include <pugixml.hpp>

#include "Corvalt/CvFile.h"
#include "Pavimo60/session/XmlEscape.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Corvalt {

namespace {
constexpr std::size_t kMaxFragments = 32767;
}

std::string CvEscapeXml(std::string_view value) {
  return Pavimo60::EscapeXml(value, Pavimo60::CharReference::CodePoint);
}

std::shared_ptr<cvXMLBldr> cvXMLBldr::Create() { return std::shared_ptr<cvXMLBldr>(new cvXMLBldr()); }

void cvXMLBldr::Append(std::string fragment) {
  if (fragments_.size() >= kMaxFragments) platform::vb::RaiseVb(platform::vb::kOverflow, "cvXMLBldr");
  fragments_.push_back(std::move(fragment));
}

std::string cvXMLBldr::GetXML() {
  // Summing the sizes first lets the join fill one allocation.
  std::size_t total = 0;
  for (auto& f : fragments_) total += f.size();
  std::string out;
  out.reserve(total);
  for (auto& f : fragments_) out += f;
  return out;
}

void cvXMLBldr::Clear() { fragments_.clear(); }

void cvXMLBldr::CreateElement(std::string_view TagName, std::string_view Value) {
  std::string tag(TagName);
  Append("<" + tag + ">" + CvEscapeXml(Value) + "</" + tag + ">");
}

void cvXMLBldr::CreateBlankTag(std::string_view TagName) { Append(platform::Concat({"<", TagName, "/>"})); }

void cvXMLBldr::OpenAggregate(std::string_view TagName, std::string_view Attrib, std::string_view Value) {
  Append(platform::Concat({"<", TagName, " ", Attrib, " = \"", CvEscapeXml(Value), "\">"}));
  lastOpened_ = std::string(TagName);
}

void cvXMLBldr::OpenAggregateOnly(std::string_view TagName) {
  Append(platform::Concat({"<", TagName, ">"}));
  lastOpened_ = std::string(TagName);
}

// Closing does not bring back the outer name: after A and then B are opened, two calls without a
// tag both close B, so A must be closed by name.
void cvXMLBldr::EndAggregate(std::string_view TagName) {
  Append("</" + (TagName.empty() ? lastOpened_ : std::string(TagName)) + ">");
}

void cvXMLBldr::InsertXML(std::string_view sXML) { Append(std::string(sXML)); }

std::shared_ptr<pugi::xml_document> cvXMLBldr::ReadXml(const std::string& sFile) {
  auto doc = std::make_shared<pugi::xml_document>();
  if (auto text = ReadTextFile(sFile)) platform::xml::Parse(*doc, *text);
  return doc;
}

// Both end tags stay in the list, so a second call without Clear writes them twice. They need two
// free places: with 32,766 fragments held, the second raises before the file is touched.
std::int32_t cvXMLBldr::SaveToFile(const std::string& Path) {
  Append("</QBXMLMsgsRq>");
  Append("</Pavimo>");
  ReplaceFile(Path, GetXML() + "\r\n");
  return 0;
}

}  // namespace Corvalt
