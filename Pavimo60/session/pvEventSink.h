#pragma once
// pvEventSink: how the lines of a transaction tell their transaction that
// something changed. The transaction makes one when it is constructed,
// connects to voEvent and hands it to its line collection, which hands it to
// every line. Raise runs the handlers before it returns.
#include <memory>
#include <string>

#include "platform/runtime/Event.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

enum voEnumEventTypes : int {
  // A line was added or removed, or a line's amount, quantity, cost, markup,
  // item or sales tax code changed. EventParam is empty.
  voEventAmountChange = 1,
  // An item line was given a sales tax item (EventParam: its name); the
  // transaction refuses one its header's tax item already contains.
  voEventItemTaxCodeQuery = 2,
  // EventParam: the voEnumWarning code as decimal text.
  voEventWarning = 3,
  // More was asked for than the inventory item has on hand less its quantity
  // on sales orders. EventParam: the item's full name.
  voEventNoQuantity = 4,
};

class pvEventSink : public virtual platform::Object {
 public:
  // Library only: made by the transaction that owns it.
  static std::shared_ptr<pvEventSink> Create();

  // Both arguments by reference, as the handler of the transaction may use them.
  platform::Event<voEnumEventTypes&, std::string&> voEvent;

  // Fires voEvent unless the sink is disabled. A line that must report a
  // shortage while the sink is disabled saves Disabled, clears it, raises and
  // restores it. The result is always empty.
  platform::Variant Raise(voEnumEventTypes EventId, std::string EventParam);

  bool Disabled() const { return disabled_; }
  void SetDisabled(bool v) { disabled_ = v; }

  pvEventSink() = default;

 private:
  bool disabled_ = false;
};

}  // namespace Pavimo60
