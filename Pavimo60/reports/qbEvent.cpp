/*
 * Turns one event notification into the properties of a qbEvent. ParseXML walks the DOM by child
 * position, decides the kind of event by its element name, reads the details of that kind and then
 * the company file and host information common to them. The helpers raise error 91 as soon as a
 * step finds no node.
 */
#include "Pavimo60/reports/qbEvent.h"

#include <pugixml.hpp>

#include "Pavimo60/enums/LibraryStartup.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

namespace {

constexpr const char* kSource = "qbEvent";

// pugixml answers a missing node with an empty one that reads as empty text, so each step is
// checked here to make the gap raise.
pugi::xml_node Require(pugi::xml_node n) {
  if (!n) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet, kSource);
  return n;
}

// The n-th (1-based) child node, as the DOM counts them.
pugi::xml_node NthChild(pugi::xml_node parent, int n) {
  auto c = Require(parent).first_child();
  for (int i = 1; c && i < n; ++i) c = c.next_sibling();
  return Require(c);
}

std::string TextOf(pugi::xml_node n) { return platform::xml::Text(Require(n)); }

}  // namespace

std::shared_ptr<qbEvent> qbEvent::Create() {
  EnsureLibraryStarted();
  return std::shared_ptr<qbEvent>(new qbEvent());
}
// Constructor and destructor are defined here because the header only forward-declares
// xml_document, and unique_ptr needs the full type to delete it.
qbEvent::qbEvent() = default;
qbEvent::~qbEvent() = default;

void qbEvent::ParseXML(const std::string& EventXML) {
  doc_ = std::make_unique<pugi::xml_document>();
  // pugixml drops the declaration and the document type by default. The extra flags keep them as
  // nodes, and without them the root would not be the third child.
  doc_->load_buffer(EventXML.data(), EventXML.size(),
                    pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype | pugi::parse_pi,
                    pugi::encoding_utf8);
  auto root = NthChild(*doc_, 3);
  auto event = NthChild(NthChild(root, 1), 1);
  const std::string_view name = event.name();
  if (name == "UIExtensionEvent") {
    EventType = qbEventUIExtension;
    EventTag = TextOf(NthChild(event, 3));
  } else if (name == "UIEvent") {
    EventType = qbEventUI;
    auto details = NthChild(event, 3);
    // Names and the operation are compared in upper case, so their casing does not matter here,
    // unlike that of the event name. Any operation other than OPEN sets CompanyfileOpened to
    // false.
    if (platform::ToUpper(details.name()) == "COMPANYFILEEVENT") {
      for (auto c = details.first_child(); c; c = c.next_sibling()) {
        const std::string child = platform::ToUpper(c.name());
        if (child == "COMPANYFILEEVENTOPERATION") CompanyfileOpened = platform::ToUpper(TextOf(c)) == "OPEN";
        else if (child == "ISNEWCOMPANY") NewCompany = platform::Variant(TextOf(c)).ToBool();
        else if (child == "ISAUTOMATICLOGIN") AutomaticLogin = platform::Variant(TextOf(c)).ToBool();
      }
    }
  } else if (name == "DataEvent") {
    EventType = qbEventData;
  }
  // Read for an unknown event name too, in which case EventType keeps its earlier value.
  CompanyPath = TextOf(NthChild(event, 1));
  auto host = NthChild(event, 2);
  ProductName = TextOf(NthChild(host, 1));
  MajorVersion = TextOf(NthChild(host, 2));
  MinorVersion = TextOf(NthChild(host, 3));
}

}  // namespace Pavimo60
