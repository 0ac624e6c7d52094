/*
 * Derives a value's names from its text views, which point at static rows until a setter makes
 * them point at the value's own copy.
 */
#include "Pavimo60/enums/pvEnumValue.h"

#include "Pavimo60/enums/modQBObjLib.h"

namespace Pavimo60 {

std::string pvEnumValue::XMLTag() const {
  return tag_.empty() ? CollectionKey() : std::string(tag_);
}

std::string pvEnumValue::CollectionKey() const { return modQBObjLib::MakeCollectionKey(desc_); }

void pvEnumValue::SetDescription(std::string_view text) {
  ownDesc_ = std::string(text);  // the copy first: text may view ownDesc_ itself
  desc_ = ownDesc_;
}

void pvEnumValue::SetXMLTag(std::string_view tag) {
  ownTag_ = std::string(tag);
  tag_ = ownTag_;
}

std::string TagOf(const pvEnumValue& value) {
  std::string tag = value.XMLTag();
  // An override may return an empty tag, as rptDescriptor does; "My Report" then gives "MyReport".
  return tag.empty() ? value.CollectionKey() : tag;
}

}  // namespace Pavimo60
