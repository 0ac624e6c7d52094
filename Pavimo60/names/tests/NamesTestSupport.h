#pragma once
// What the name-entity tests share: the session's version, the bodies a
// record writes, and the number a call raises.
#include <functional>
#include <string>

#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvBase.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"

namespace Pavimo60::namestest {

inline void SetVersion(int whole) {
  SessionState::Current().SessionQBXMLVersionNumber = platform::Currency::FromInt(whole);
}

inline std::string AddBody(pvBase& o) {
  auto b = xmlBldr::Create();
  b->InsertAddRq(o, 1);
  return b->GetXML().ToString();
}
inline std::string ModBody(pvBase& o) {
  auto b = xmlBldr::Create();
  b->InsertModRq(o, 1);
  return b->GetXML().ToString();
}

using ::Pavimo60::testing::Raised;

}  // namespace Pavimo60::namestest
