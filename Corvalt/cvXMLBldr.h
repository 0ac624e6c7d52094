#pragma once
// The engine's XML text builder: elements opened, written and closed one call
// after another, held as fragments and joined once. Nothing is added between
// fragments, so every document is one line. At most 32,767 fragments.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Variant.h"

namespace pugi {
class xml_document;
}

namespace Corvalt {

class cvXMLBldr : public virtual platform::Object {
 public:
  static std::shared_ptr<cvXMLBldr> Create();

  // The fragments joined in order; the fragments stay.
  std::string GetXML();
  void Clear();
  void CreateElement(std::string_view TagName, std::string_view Value);
  void CreateBlankTag(std::string_view TagName);
  void OpenAggregate(std::string_view TagName, std::string_view Attrib, std::string_view Value);
  void OpenAggregateOnly(std::string_view TagName);
  // An empty tag closes the tag last opened (one name, not a stack).
  void EndAggregate(std::string_view TagName = {});
  void InsertXML(std::string_view sXML);
  // The file's document; a missing file gives an empty one, a text that does
  // not parse the document as the parser left it.
  std::shared_ptr<pugi::xml_document> ReadXml(const std::string& sFile);
  // Closes a request envelope (QBXMLMsgsRq, Pavimo) and writes the text as one
  // line ended by CR LF. Returns 0; file errors are raised.
  std::int32_t SaveToFile(const std::string& Path);

  std::size_t FragmentCount() const { return fragments_.size(); }

 private:
  cvXMLBldr() = default;
  // Raises 6 "Overflow" at the 32,768th fragment; nothing is appended then.
  void Append(std::string fragment);
  std::vector<std::string> fragments_;
  std::string lastOpened_;
};

// The escaping of element text and attribute values: the markup characters
// and "@" as references, every character of the Windows-1252 upper half as a
// decimal reference to its code point.
std::string CvEscapeXml(std::string_view value);

}  // namespace Corvalt
