/*
 * Finds, writes and reads the entries for company files. ToXML and FromDOM are two halves of one
 * format with the same four child elements, so a value added to one must be added to the other to
 * survive a save and a load. Child elements with other names are passed over.
 */
#include "Corvalt/CvQBFile.h"

#include <pugixml.hpp>

#include "Corvalt/CvText.h"
#include "Corvalt/cvXMLBldr.h"
#include "platform/xml/Xml.h"

namespace Corvalt {

std::shared_ptr<CvQBFile> CvQBFiles::ItemFromName(const std::string& Name) const {
  for (const auto& f : items_)
    if (f->CompanyName() == Name) return f;
  return nullptr;
}

std::string CvQBFiles::ToXML(cvXMLBldr& oB) const {
  for (const auto& f : items_) {
    oB.OpenAggregateOnly("QBFile");
    oB.CreateElement("CompanyName", f->CompanyName());
    oB.CreateElement("CompanyPath", f->CompanyPath());
    oB.CreateElement("CompanyType", f->CompanyType());
    oB.CreateElement("QBXmlVersion", cvtext::SingleText(f->QBXmlVersion()));
    oB.EndAggregate("QBFile");
  }
  return {};
}

void CvQBFiles::FromDOM(pugi::xml_node parent) {
  for (auto node : parent.children()) {
    cvtext::At(node, [&] {
      auto f = CvQBFile::Create();
      for (auto child : node.children()) {
        cvtext::At(child, [&] {
          std::string_view name = child.name();
          std::string text = platform::xml::Text(child);
          if (name == "CompanyName") f->SetCompanyName(text);
          else if (name == "CompanyPath") f->SetCompanyPath(text);
          else if (name == "CompanyType") f->SetCompanyType(text);
          else if (name == "QBXmlVersion") f->SetQBXmlVersion(cvtext::ParseSingle(text));
        });
      }
      // Reached after the children have been read, so a QBXmlVersion that is not a number raises
      // first and this entry is left out, while those before it stay.
      AddExisting(f);
    });
  }
}

}  // namespace Corvalt
