// The list picker on customers and items, in object mode (collections of
// the picker's own) and in raw mode (the thread's shared light queries).
#include <QAbstractItemView>
#include <QLineEdit>

#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/session/pvList.h"
#include "fennick6/forms/PickerCombo.h"
#include "fennick6/forms/tests/FennickGuiSupport.h"
#include "fennick6/forms/uxListCombo.h"
#include "platform/controlhost/PropertyBag.h"

namespace Fennick6 {
namespace {

using namespace controlhost::testing;
using guitest::FennickForm;

uxListCombo* Picker(uxListCombo* p, int listId, bool raw, int filter = 0, bool allowAdd = false) {
  controlhost::PropertyBag bag;
  bag.WriteProperty("ListId", listId);
  bag.WriteProperty("UseRawXMLInterface", raw);
  bag.WriteProperty("ListFilter", filter);
  bag.WriteProperty("AllowAdd", allowAdd);
  p->ReadProperties(bag);
  return p;
}

using ItemPicker = FennickForm;

TEST_F(ItemPicker, TheFiltersKeepTheirItemsInEachMode) {
  OpenCompany(guitest::SmallCompany());
  auto names = [&](bool raw, int filter) {
    // Each raw picker of the thread shares one query of the items.
    Globals().gItemEntries.reset();
    auto* p = Picker(Place(new uxListCombo), Pavimo60::voListItems, raw, filter);
    p->Init();
    std::vector<std::string> out;
    for (int r = 0; r < p->fpCombo1()->RowCount(); ++r) out.push_back(p->fpCombo1()->Cell(0, r));
    return out;
  };
  const std::vector<std::string> all = {"Consulting", "Part 100"};
  EXPECT_EQ(names(false, uxListFilterNone), all);
  EXPECT_EQ(names(false, uxListFilterInventory), std::vector<std::string>{"Part 100"});
  EXPECT_EQ(names(true, uxListFilterInventory), all);  // not in raw mode
  guitest::Send({guitest::StateTax()});
  EXPECT_EQ(names(true, uxListFilterNone), (std::vector<std::string>{"Consulting", "Part 100", "State Tax"}));
  EXPECT_EQ(names(true, uxListFilterItemSalesTax), std::vector<std::string>{"State Tax"});

  Globals().gItemEntries.reset();
  auto* p = Picker(Place(new uxListCombo), Pavimo60::voListItems, true);
  p->Init();
  EXPECT_EQ(p->fpCombo1()->Cell(3, 1), "Part one hundred");
}

}  // namespace
}  // namespace Fennick6
