/*
 * Fills a multi-column picker from one list and keeps currentRow_ in step with the name shown.
 * LoadList binds the collection through SetListId and queries it when needed; FillList then turns
 * members, or the raw query's columns, into rows. SetFullName, Search and RowChanged settle which
 * row is current, and ConfirmAddNew uses that row to accept, add or refuse what was typed. When
 * the session closes, the rows and the loaded entries are dropped.
 */
#include "fennick6/forms/uxListCombo.h"

#include <QLineEdit>
#include <QPalette>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/items/Items.h"
#include "Pavimo60/reports/ListEntries.h"
#include "Pavimo60/session/Lists.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/pvList.h"
#include "fennick6/forms/PickerCombo.h"
#include "fennick6/uxGlobals.h"
#include "platform/controlhost/FormKit.h"
#include "platform/controlhost/PropertyBag.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/ComponentError.h"

namespace Fennick6 {

using controlhost::Q;
using Pavimo60::voListCustomers;
using Pavimo60::voListItems;

namespace {
constexpr const char* kSource = "uxListCombo";
}

uxListCombo::uxListCombo(QWidget* parent) : PickerBase(parent) {
  setObjectName("uxListCombo");
  conn_ = gQBConnection();
  if (conn_)
    closed_ = conn_->ConnectionClosed.Connect([this] { controlhost::Guarded(this, [&] { ConnectionClosed(); }); });
}

// Disconnected before the members go, so a closing session cannot call into a combo that is being
// destroyed.
uxListCombo::~uxListCombo() { closed_.Disconnect(); }

void uxListCombo::Init() {
  LoadList(false);
  FillList();
}

void uxListCombo::SetSelection() { combo_->SetSelection(0, std::int32_t(combo_->lineEdit()->text().size())); }

void uxListCombo::SetAllowAdd(bool v) {
  if (v == allowAdd_) return;
  allowAdd_ = v;
  FillList();
}

void uxListCombo::SetList(std::shared_ptr<Pavimo60::pvList> list) {
  if (!list || list->ListType() != listType_)
    platform::Raise(kListTypeMismatch, kSource, "List type does not match control setting.");
  bound_ = std::move(list);
  FillList();
}

std::string uxListCombo::FullName() const { return combo_->Text(); }

// Ends in one of three states. An empty name clears both text and row; a name the list lacks drops
// the row but leaves the shown text alone; a known name shows the list's own spelling and takes
// its row, or -1 when no row carries it, for example because a filter left it out.
void uxListCombo::SetFullName(const std::string& name) {
  if (name.empty()) {
    combo_->SetText("");
    currentRow_ = -1;
    return;
  }
  if (!bound_) GetCompanyList(listType_);
  auto found = bound_->GetByFullName(name);
  if (!found) {
    currentRow_ = -1;
    return;
  }
  combo_->SetText(found->FullName());
  std::int32_t row = combo_->SearchRow(name, 0, -1);
  // The search column holds full names: a longer name that begins with this
  // one (a job of the customer) is not this entry.
  if (row >= 0 && !platform::IEquals(combo_->Cell(0, row), name)) row = -1;
  currentRow_ = row;
}

std::shared_ptr<Pavimo60::pvListObject> uxListCombo::ListObject() {
  if (!bound_) GetCompanyList(listType_);
  return bound_->Item(platform::Variant(FullName()));
}

// SetFullName settles the row first; the text is then put back as given, since an unknown name
// would otherwise leave the former text on show.
void uxListCombo::SetText(const std::string& text) {
  SetFullName(text);
  combo_->SetText(text);
}

void uxListCombo::SetListId(std::int32_t v) {
  if (v == 0) return;
  if (Ambient().userMode) {
    GetCompanyList(v);
    return;
  }
  listType_ = v;
  NotifyPropertyChanged("ListId");
  SetupCombo();
}

void uxListCombo::SetUseRawXMLInterface(bool v) {
  raw_ = v;
  NotifyPropertyChanged("UseRawXMLInterface");
}

void uxListCombo::SetBackColor(std::uint32_t v) {
  backColor_ = v;
  ApplyColours();
  NotifyPropertyChanged("BackColor");
}

void uxListCombo::SetForeColor(std::uint32_t v) {
  foreColor_ = v;
  ApplyColours();
  NotifyPropertyChanged("ForeColor");
}

void uxListCombo::ApplyColours() {
  QPalette p = combo_->palette();
  p.setColor(QPalette::Base, controlhost::ToQColor(backColor_, QPalette::Base));
  p.setColor(QPalette::Text, controlhost::ToQColor(foreColor_, QPalette::Text));
  combo_->setPalette(p);
}

void uxListCombo::SetupCombo() {
  SetColumns(ListColumnFractions(listType_));
}

// Most types bind the company's shared list, so members loaded through it are seen by its other
// users too. Items and customers get a newly created collection at each call, replacing the one
// bound before.
void uxListCombo::GetCompanyList(std::int32_t listType) {
  // The customer and item pickers keep collections of their own.
  if (listType == voListItems || listType == voListCustomers) {
    bound_ = platform::ClassFactory::Instance().CreateAs<Pavimo60::pvList>(listType == voListItems ? "Pavimo60.Items"
                                                                                                  : "Pavimo60.Customers");
    return;
  }
  auto company = Pavimo60::PavimoGlobals::QBConnection()->Company();
  for (const auto& list : *company->Lists()) {
    if (list && list->ListType() == listType) {
      bound_ = list;
      return;
    }
  }
  // Unbound before the error is raised, so that the list of another type does not stay in use
  // after a failed choice.
  bound_.reset();
  platform::Raise(kListIdNotSet, "Fennick:uxListCombo", "Fennick:uxListCombo Unable to to set list Id");
}

// Points rawEntries_ at the shared entries of the picker's type, creating them on first use. For
// items the field order matters: FillListRawXml reads column 0 as the full name, 1 as the sales
// description and 2 as the item type for the filter.
void uxListCombo::CheckRawXmlList() {
  auto& g = Globals();
  if (listType_ == voListCustomers) {
    if (!g.gCustomerEntries) g.gCustomerEntries = Pavimo60::ListEntries::Create();
    rawEntries_ = g.gCustomerEntries;
  } else if (listType_ == voListItems) {
    if (!g.gItemEntries) g.gItemEntries = Pavimo60::ListEntries::Create();
    rawEntries_ = g.gItemEntries;
  } else {
    platform::Raise(kRawListUnsupported, kSource, "Raw XML interface does not support specified list.");
  }
  rawEntries_->SetListType(listType_);
  if (listType_ == voListItems)
    rawEntries_->SetFields({Pavimo60::voFldFullName, Pavimo60::voFldItemSalesDesc, Pavimo60::voFldItemType});
}

void uxListCombo::LoadList(bool reload) {
  if (combo_->RowCount() > 0 && !reload) return;
  try {
    SetListId(listType_);
  } catch (...) {
    return;  // a combo of no list it can load stays empty, as it shows
  }
  // Each step has its own catch, so a refused query still lets the later step build rows from what
  // is already there.
  auto skip = [](auto&& step) {
    try {
      step();
    } catch (...) {
      // No open company file or a refused query: the combo shows what it has.
    }
  };
  if (raw_) {
    skip([&] {
      CheckRawXmlList();
      if (rawEntries_->Count() == 0 || reload) rawEntries_->GetByActiveStatus(Pavimo60::qbStatusActive, 0);
    });
    // Raw mode ends with the entries loaded but no rows built; Init follows with FillList for
    // that.
    return;
  }
  skip([&] {
    if (bound_->Count() == 0 || reload) {
      // The item list fetches only the sales-tax items for that filter.
      auto items = std::dynamic_pointer_cast<Pavimo60::Items>(bound_);
      if (items)
        items->GetActive(filter_ == uxListFilterItemSalesTax ? std::int32_t(Pavimo60::qbItemSalesTax) : 0, 0, "");
      else
        bound_->GetActive(0, "");
    }
  });
  skip([&] {
    // Rows are built here only for an empty combo. A caller that reloads a filled one must call
    // FillList itself, as ConfirmAddNew does.
    if (combo_->RowCount() == 0) FillList();
  });
}

void uxListCombo::FillList() {
  combo_->ClearRows();
  if (allowAdd_)
    for (const auto& row : AddNewRows(3, 150)) combo_->AddRow(row);
  if (!bound_) return;
  if (raw_) {
    FillListRawXml();
    return;
  }
  // The loop works on its own copy of the pointer, so a FilterObject handler that exchanges or
  // clears it affects this row and not the collection. The item filter runs after the event and so
  // judges the object the handler left. Raw mode returns earlier and does not raise the event.
  for (auto member : *bound_) {
    bool include = true;
    FilterObject.Raise(member, include);
    if (!include || !member) continue;
    if (bound_->ListType() == voListItems && !ItemFilterKeeps(filter_, member->ObjectType())) continue;
    combo_->AddRow(ObjectRow(*member));
  }
}

void uxListCombo::FillListRawXml() {
  if (!rawEntries_) platform::Raise(kRawListUnsupported, kSource, "Raw XML interface does not support specified list.");
  const auto& values = rawEntries_->Values();
  for (std::int32_t i = 0; i < rawEntries_->Count(); ++i) {
    // A column or row the query did not return reads as empty text: with two columns fetched,
    // field(2) gives "" instead of reading past the end.
    auto field = [&](std::size_t f) {
      return f < values.size() && std::size_t(i) < values[f].size() ? values[f][std::size_t(i)] : std::string();
    };
    if (listType_ == voListItems && !RawItemFilterKeeps(filter_, field(2))) continue;
    std::string row = RawRow(listType_, field(0), field(1));
    if (!row.empty()) combo_->AddRow(row);
  }
}

// The second pass runs only when the first finds nothing, so a hit of the first kind wins. Empty
// text matches no row.
std::int32_t uxListCombo::SearchPasses(const std::string& text) {
  if (text.empty()) return -1;
  std::int32_t r = combo_->SearchRow(text, 1, 0);
  if (r < 0) r = combo_->SearchRow(text, 1, -1);
  return r;
}

std::int32_t uxListCombo::Search(std::string& s) {
  std::int32_t r = SearchPasses(s);
  // A miss leaves the current row as it was.
  if (r >= 0) currentRow_ = r;
  return r;
}

std::string uxListCombo::EntryText(std::int32_t row) {
  if (!bound_) return {};
  auto e = bound_->GetByFullName(combo_->Cell(0, row));
  return e ? e->FullName() : std::string();
}

// Returning true means the key is dealt with here. Alt with an arrow, and a plain arrow in an open
// list, go on to the combo. A plain arrow in a closed combo is raised to the host and then
// swallowed, so it does not change the entry. Other keys are raised too and count as handled when
// keyCode is 0 afterwards.
bool uxListCombo::HandleKeyDown(std::int16_t& keyCode, std::int16_t shift) {
  if (keyCode == 38 || keyCode == 40) {
    if (shift == 4) return false;  // the combo opens or closes its list
    if (CtrlArrow(keyCode, shift)) {
      shiftHeld_ = false;
      return true;
    }
    if (shift == 0) {
      if (combo_->DroppedDown()) return false;
      KeyDown.Raise(keyCode, shift);
      shiftHeld_ = false;
      return true;  // the host moves between its own fields with the arrows
    }
  }
  if (keyCode != 0) KeyDown.Raise(keyCode, shift);
  shiftHeld_ = (shift & 1) != 0;
  return keyCode == 0;
}

bool uxListCombo::ControlKey(std::int16_t keyAscii) {
  if (keyAscii == 18) {  // Ctrl+R builds the rows again
    FillList();
    return true;
  }
  return keyAscii == 19;  // Ctrl+S
}

// While the list is open the row is merely tracked. Once it is closed, only a change made with the
// mouse goes further, so a change from code or the keyboard raises neither AddNew nor Click.
void uxListCombo::RowChanged() {
  if (combo_->DroppedDown()) {
    currentRow_ = combo_->ListIndex();
    return;
  }
  if (!mouseDown_) return;
  // With allowAdd_ set, row 0 is the "add new" row and not an entry.
  if (combo_->ListIndex() == 0 && allowAdd_) {
    std::string name;
    bool cancel = false;
    AddNew.Raise(name, cancel);
    if (cancel) return;
    FillList();
    SetText(name);
    // SetText leaves the name as the host spelled it; this second call puts the list's own
    // spelling in its place when the name is found.
    SetFullName(name);
    return;
  }
  if (!combo_->Text().empty()) {
    currentRow_ = combo_->ListIndex();
    Click.Raise();
  }
}

void uxListCombo::FocusIn() {
  if (combo_->RowCount() == 0) FillList();
}

// Needs a bound list; ConfirmAddNew makes sure of one before it calls this.
std::string uxListCombo::ListName() const {
  return Pavimo60::PavimoGlobals::EStr(bound_->ListType(), Pavimo60::voeListType);
}

// True lets the entry stand. Empty text passes at once, and a known row is left to the host's
// CheckData. An unknown name in object mode is refused silently unless force is set; with force it
// is either offered for adding or warned about. Raw mode looks the name up in the bound list and
// warns on a miss, whatever force says.
bool uxListCombo::ConfirmAddNew(bool& force) {
  const std::string text = combo_->Text();
  if (text.empty() || !bound_) return true;
  auto checked = [&] {
    bool cancel = false;
    CheckData.Raise(cancel);
    return !cancel;
  };
  if (currentRow_ >= 0) return checked();
  if (raw_) {
    if (bound_->GetByFullName(text)) return checked();
  } else {
    if (!force) return false;
    if (allowAdd_) {
      if (!MessageYes(text + " is not in the " + ListName() + " list.  Would you like to add this item?")) {
        FocusCombo();
        return false;
      }
      // Every list, customers included, is added by the host; the name counts
      // only when the reloaded list holds it.
      std::string name = text;
      bool cancel = false;
      AddNew.Raise(name, cancel);
      if (cancel) return false;
      LoadList(true);
      FillList();
      SetText(name);
      return currentRow_ >= 0;
    }
  }
  Warn(text + " is not in the " + ListName() + " list.", controlhost::mb::kExclamation, "Warning");
  FocusCombo();
  return false;
}

void uxListCombo::ConnectionClosed() {
  combo_->ClearRows();
  combo_->SetText("");
  if (raw_) {
    auto& g = Globals();
    g.gCustomerEntries = Pavimo60::ListEntries::Create();
    g.gItemEntries = Pavimo60::ListEntries::Create();
    // Points rawEntries_ at the fresh object; without this the picker would go on holding the
    // closed company's entries.
    CheckRawXmlList();
    return;
  }
  if (bound_) bound_->Clear();
  FillList();
}

void uxListCombo::InitProperties() {
  listType_ = 5;
  listWidth_ = 4000;
  allowAdd_ = false;
  autoConnect_ = true;
  raw_ = false;
}

void uxListCombo::ReadProperties(const controlhost::PropertyBag& bag) {
  ReadLeadingKeys(bag, listType_, filter_);
  borderStyle_ = bag.ReadProperty("BorderStyle", 1).toInt();
  backColor_ = bag.ReadProperty("BackColor", 0x80000005u).toUInt();
  foreColor_ = bag.ReadProperty("ForeColor", 0x80000008u).toUInt();
  ApplyColours();
  combo_->setFont(bag.ReadProperty("Font", Ambient().font).value<QFont>());
  raw_ = bag.ReadProperty("UseRawXMLInterface", false).toBool();
  // Loading comes last because it depends on the list type, the filter and the raw setting read
  // above.
  if (autoConnect_ && conn_ && !conn_->CompanyPath().empty()) LoadList(false);
}

void uxListCombo::WriteProperties(controlhost::PropertyBag& bag) const {
  WriteLeadingKeys(bag, listType_, filter_);
  bag.WriteProperty("BorderStyle", borderStyle_, 1);
  bag.WriteProperty("BackColor", backColor_, 0x80000005u);
  bag.WriteProperty("ForeColor", foreColor_, 0x80000008u);
  bag.WriteProperty("Font", combo_->font(), Ambient().font);
  bag.WriteProperty("UseRawXMLInterface", raw_, false);
}

}  // namespace Fennick6
