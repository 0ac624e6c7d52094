/*
 * Turns extension registrations into configuration XML and back. ToXML appends one Extension
 * element per record to the caller's builder, and FromDOM adds one record per child of the given
 * node. Both use the same element names, so a field added to one must be added to the other.
 */
#include "Corvalt/CvExtension.h"

#include <pugixml.hpp>

#include "Corvalt/CvText.h"
#include "Corvalt/cvXMLBldr.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Corvalt {

using namespace cvtext;

std::string CvExtensions::ToXML(cvXMLBldr& oB) const {
  for (const auto& e : items_) {
    oB.OpenAggregate("Extension", "Name", e->Name());
    oB.CreateElement("ConfigProgId", e->ConfigProgId());
    oB.CreateElement("Description", e->Description());
    oB.CreateElement("Name", e->Name());
    oB.CreateElement("RunProgId", e->RunProgId());
    oB.CreateElement("UsesDB", BoolText(e->UsesDB()));
    oB.CreateElement("UsesQB", BoolText(e->UsesQB()));
    oB.CreateElement("LogFile", platform::IntToText(e->LogFileUsage()));
    oB.EndAggregate("Extension");
  }
  // The output has gone into oB; the returned string is empty whatever was written.
  return {};
}

void CvExtensions::FromDOM(pugi::xml_node parent) {
  for (auto node : parent.children()) {
    At(node, [&] {
      // The first attribute names the new record; a Name child, when present, then overrides it.
      auto e = Add(FirstAttribute(node));
      for (auto child : node.children()) {
        At(child, [&] {
          std::string_view name = child.name();
          std::string text = platform::xml::Text(child);
          // Unknown elements are passed over, and a missing one leaves the field as it was.
          if (name == "ConfigProgId") e->SetConfigProgId(text);
          else if (name == "Description") e->SetDescription(text);
          else if (name == "RunProgId") e->SetRunProgId(text);
          else if (name == "Name") e->SetName(text);
          else if (name == "UsesQB") e->SetUsesQB(IsTrueText(text));
          else if (name == "UsesDB") e->SetUsesDB(IsTrueText(text));
          else if (name == "LogFile") e->SetLogFileUsage(LeadingNumber(text));
        });
      }
    });
  }
}

}  // namespace Corvalt
