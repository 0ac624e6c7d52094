#pragma once
// pvBase: what every list, item and transaction class offers the request
// builder and the response readers. The builder looks the object type up in
// the object-type table to name the request, opens its aggregates, and lets
// the object write its own elements through one of the three writers.
#include <cstdint>

#include <pugixml.hpp>

#include "Pavimo60/enums/EnumTypes.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class xmlBldr;

class pvBase : public virtual platform::Object {
 public:
  // The body of an add request. Always 0.
  virtual std::int32_t XMLInsert(xmlBldr& cxmlbldr) = 0;
  // The object's elements in the form of a query response (its Ret echo). Always 0.
  virtual std::int32_t XMLQueryRs(xmlBldr& cxmlbldr) = 0;
  // The body of a modify request. A class QuickBooks cannot modify raises
  // 0x800403EB through modQBObjLib::RaiseObjectError instead. Always 0.
  virtual std::int32_t XMLModify(xmlBldr& cxmlbldr) = 0;
  // The class's fixed object-type code.
  virtual voEnumListObjectType ObjectType() const = 0;
  // Fills the object from its Ret element and leaves it Clean.
  virtual platform::Variant FromDom(pugi::xml_node obj) = 0;
};

}  // namespace Pavimo60
