// The connection control and the library's dialogs.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/items/ItemInventory.h"
#include "Pavimo60/items/Items.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/names/Customer.h"
#include "Pavimo60/names/Vendor.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/pvList.h"
#include "fennick6/PropertyDescriptor.h"
#include "fennick6/forms/frmCustomize.h"
#include "fennick6/forms/frmFields.h"
#include "fennick6/forms/frmNoQty.h"
#include "fennick6/forms/frmMemReport.h"
#include "fennick6/forms/frmNotes.h"
#include "fennick6/forms/uxReportSelect.h"
#include "fennick6/forms/tests/FennickGuiSupport.h"
#include "fennick6/forms/uxConnection.h"
#include "fennick6/forms/uxForms.h"
#include "fennick6/qbForms.h"
#include "platform/controlhost/PropertyBag.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Regional.h"

namespace Fennick6 {
namespace {

using namespace controlhost::testing;
using guitest::FennickForm;

// ---- the connection control

using ConnectionControl = FennickForm;

TEST_F(ConnectionControl, ConnectsToTheOpenFileKeepsItsSizeAndClosesTheSessionWhenItGoes) {
  auto path = OpenCompany({});
  // Ends the session but leaves the file open in the simulated QuickBooks, so the control has to
  // make the connection itself and find the path.
  gQBConnection()->CloseConnection();
  auto* c = Place(new uxConnection);
  // An empty bag stands for a newly placed control, so the values checked next are the defaults.
  c->ReadProperties(controlhost::PropertyBag());
  EXPECT_EQ(c->AppName(), "QBApp");
  EXPECT_EQ(c->ConnectMode(), 0);
  EXPECT_EQ(c->CompanyPath(), "");
  EXPECT_EQ(c->QBConnection(), nullptr);
  // The control has a fixed size: asked for 2000 by 1000, it still reports 570 by 450 twips.
  c->resize(2000, 1000);
  EXPECT_EQ(c->WidthTwips(), 570);
  EXPECT_EQ(c->HeightTwips(), 450);

  c->SetConnectMode(2);
  int raised = 0;
  auto n = c->NewConnection.Connect([&](std::shared_ptr<Pavimo60::Company>&) { ++raised; });
  // Connect returns 0 on success. No path was set, so the path checked next comes from the file
  // already open.
  EXPECT_EQ(c->Connect(), 0);
  EXPECT_EQ(c->CompanyPath(), path);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(c->FormTemplates()->Count(), 3);

  // Saved only while designed, and only what differs from the defaults.
  controlhost::PropertyBag bag;
  // Nothing is saved yet, although the path and the mode have both changed, because the control is
  // not in design mode.
  c->WriteProperties(bag);
  EXPECT_EQ(bag.Count(), 0);
  // The false switches the control to design mode. AppName still has its default and is therefore
  // missing from the saved keys.
  c->SetAmbient({QApplication::font(), false});
  c->WriteProperties(bag);
  EXPECT_EQ(bag.Keys(), (QStringList{"CompanyPath", "ConnectMode"}));

  // Deleting the control must also close the shared session, which then reports an empty path.
  delete c;
  EXPECT_EQ(gQBConnection()->CompanyPath(), "");
}

TEST_F(ConnectionControl, AFileOpenForSeveralUsersWarnsOnceAndConnectFails) {
  // Set up by hand because OpenCompany has no setting for the file mode and would connect by
  // itself.
  QbSim::HostInfo host;
  host.fileMode = "MultiUser";
  auto path = (platform::testing::TestDir() / "shared.qbw").string();
  QbSim::CreateCompany(path, host, "Shared Co");
  auto* c = Place(new uxConnection);
  c->SetCompanyPath(path);
  Show();
  std::string shown;
  // Registered before Connect, since the message box blocks until something answers it.
  ClickOnNextModal("OK", &shown);
  EXPECT_EQ(c->Connect(), kOtherOpenMode);
  // Zero handlers left shows that the warning did appear; the handler would still be waiting
  // otherwise.
  EXPECT_EQ(PendingModalHandlers(), 0);
  EXPECT_NE(shown.find("open in a mode other than"), std::string::npos);
  EXPECT_EQ(gQBConnection()->CompanyPath(), "");
}

// ---- the dialogs

using Dialogs = FennickForm;

TEST_F(Dialogs, SelectFieldsMovesAddsAndCancelKeepsTheText) {
  // Opens the dialog on a text and returns the result. The actions are registered first because
  // EditFields blocks in exec until one of them closes the dialog.
  auto run = [](const std::string& text, std::function<void(frmFields*)> act) {
    OnNextModal([act](QWidget* w) {
      auto* f = qobject_cast<frmFields*>(w);
      ASSERT_TRUE(f);
      act(f);
    });
    frmFields dialog;
    return dialog.EditFields(text);
  };
  // Starts with Name, Phone. Move Up makes it Phone, Name; adding the e-mail field gives Phone,
  // Name, Email Address; removing row 0 leaves Name, Email Address, which OK writes as "Fields
  // CustName CustEmail".
  EXPECT_EQ(run("Fields CustName CustPhone",
                [](frmFields* f) {
                  EXPECT_EQ(f->lstSelected()->item(0)->text(), "Name");
                  // The dictionary has 36 customer fields, and the two already chosen are not
                  // offered again.
                  EXPECT_EQ(f->lstAvailable()->count(), 36 - 2);
                  EXPECT_GT(ExpectNoCutCellsInWindow(f, "fennick6-select-fields.png"), 10);
                  f->lstSelected()->setCurrentRow(1);
                  ClickButton(f, "Move Up");
                  EXPECT_EQ(f->lstSelected()->currentRow(), 0);
                  ClickButton(f, "Move Up");  // the first row stays
                  f->lstAvailable()->setCurrentRow(1);  // Email Address
                  ClickButton(f, "Add ->");
                  // The row after the one taken has moved up to index 1, so the cursor stays
                  // there.
                  EXPECT_EQ(f->lstAvailable()->currentRow(), 1);
                  f->lstSelected()->setCurrentRow(0);
                  ClickButton(f, "<- Remove");
                  // A removed field goes to the end of the available list and not back to its old
                  // place.
                  EXPECT_EQ(f->lstAvailable()->item(f->lstAvailable()->count() - 1)->text(), "Phone");
                  ClickButton(f, "OK");
                }),
            "Fields CustName CustEmail");
  // The order is changed before Cancel, so the unchanged result shows that the move was dropped.
  EXPECT_EQ(run("Fields CustName CustPhone",
                [](frmFields* f) {
                  f->lstSelected()->setCurrentRow(1);
                  ClickButton(f, "Move Up");
                  ClickButton(f, "Cancel");
                }),
            "Fields CustName CustPhone");
  // A leading word alone gives an empty selection, and OK must not add a trailing blank.
  EXPECT_EQ(run("Only", [](frmFields* f) { ClickButton(f, "OK"); }), "Only");
  frmFields dialog;
  try {
    // The two blanks make an empty word. Its lookup raises before the dialog shows, so no modal
    // handler is registered here.
    dialog.EditFields("Fields CustName  CustPhone");
    FAIL() << "no error";
  } catch (const platform::ComponentError& e) {
    EXPECT_EQ(e.Number, platform::vb::kInvalidProcedureCall);
  }
}

TEST_F(Dialogs, NotesAreEditableFromVersionThreeAndReadOnlyBelow) {
  struct Case {
    const char* version;
    bool editable;
  } cases[] = {{"2.1", false}, {"3.0", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    // The version is part of the file name, so every pass works on a company file of its own.
    OpenCompany(guitest::SmallCompany(), {c.version}, std::string("notes") + c.version);
    auto vendor = Pavimo60::PavimoGlobals::Vendors()->GetByFullName("Acme Parts");
    ASSERT_TRUE(vendor);
    std::string title, frame, alt, copy;
    bool stampShown = false;
    OnNextModal([&](QWidget* w) {
      auto* n = qobject_cast<frmNotes*>(w);
      title = n->windowTitle().toStdString();
      frame = n->fraCustName()->title().toStdString();
      alt = n->label(3)->text().toStdString() + "|" + n->label(4)->text().toStdString() + "|" +
            n->label(1)->text().toStdString();
      copy = n->rtfText()->toPlainText().toStdString();
      stampShown = n->cmdDate()->isVisibleTo(n);
      // With the cursor at 0, the stamp goes in front of the existing notes.
      QTextCursor at = n->rtfNotes()->textCursor();
      at.setPosition(0);
      n->rtfNotes()->setTextCursor(at);
      // Called directly because the button is hidden in the read-only window. The box therefore
      // changes in both cases, and below 3.0 it is Ok that must keep the change from the vendor.
      n->DateStamp();
      ClickButton(n, "Ok");
    });
    frmNotes notes;
    notes.ShowNotes(vendor);
    EXPECT_EQ(PendingModalHandlers(), 0);
    EXPECT_EQ(frame, "Notes for: Acme Parts");
    // The vendor has no contact, so the last part is empty and lacks even its caption.
    EXPECT_EQ(alt, "Alt Contact: Bo Lind|Alt Phone: 555-0199|");
    EXPECT_NE(copy.find("Contact Notes"), std::string::npos);
    EXPECT_NE(copy.find("Net 30 only"), std::string::npos);
    auto v = std::dynamic_pointer_cast<Pavimo60::Vendor>(vendor);
    // SetUp fixes the clock, so the date here is the one the window used.
    std::string stamped = platform::ShortDateText(platform::Clock::NowDate()) + ":  Net 30 only";
    if (c.editable) {
      EXPECT_EQ(title, "Notepad-Acme Parts");
      EXPECT_TRUE(stampShown);
      EXPECT_EQ(v->Notes(), stamped);
      // Dirty because Ok changes the object in memory and does not commit it.
      EXPECT_EQ(v->ObjectState(), Pavimo60::voObjectStateDirty);
    } else {
      EXPECT_EQ(title, "Notepad-Acme Parts (Read-only)");
      EXPECT_FALSE(stampShown);
      EXPECT_EQ(v->Notes(), "Net 30 only");
      EXPECT_EQ(v->ObjectState(), Pavimo60::voObjectStateClean);
    }
    // The session is shared by the whole thread, so it is closed before another company file is
    // opened on it.
    gQBConnection()->CloseConnection();
  }
  // A customer's details and notes; Cancel writes nothing back.
  OpenCompany(guitest::SmallCompany(), {"13.0"}, "customer");
  auto customer = std::dynamic_pointer_cast<Pavimo60::Customer>(
      Pavimo60::PavimoGlobals::QBConnection()->Company()->Customers()->GetByFullName("Smith"));
  ASSERT_TRUE(customer);
  std::string labels;
  OnNextModal([&](QWidget* w) {
    auto* n = qobject_cast<frmNotes*>(w);
    for (int i = 0; i < 5; ++i) labels += n->label(i)->text().toStdString() + "|";
    // The box is changed before Cancel; the customer must keep its old notes and stay clean.
    n->rtfNotes()->setPlainText("Changed");
    ClickButton(n, "Cancel");
  });
  frmNotes forCustomer;
  forCustomer.ShowNotes(customer);
  // Smith has neither an alternate contact nor an alternate phone, so the last two labels are
  // empty.
  EXPECT_EQ(labels, "Company: Smith and Sons|Contact: Ann Smith|Phone: 555-0100|||");
  EXPECT_EQ(customer->Notes(), "Calls on Mondays");
  EXPECT_EQ(customer->ObjectState(), Pavimo60::voObjectStateClean);
  gQBConnection()->CloseConnection();

  // Not a customer or a vendor.
  OpenCompany(guitest::SmallCompany(), {"13.0"}, "other");
  std::string said;
  // An account is refused before the window opens, so the next modal is the message box with its
  // OK button.
  ClickOnNextModal("OK", &said);
  frmNotes notes;
  notes.ShowNotes(Pavimo60::PavimoGlobals::Accounts()->GetByFullName("Checking"));
  EXPECT_EQ(said, "Invalid Entity Specified to ShowNotes");
}

TEST_F(Dialogs, TheQuantityWarningAndTheCustomizeHeaderShowTheirFigures) {
  std::string shown[3];
  OnNextModal([&](QWidget* w) {
    auto* q = qobject_cast<frmNoQty*>(w);
    for (int i = 0; i < 3; ++i) shown[i] = q->Label2(i)->text().toStdString();
    EXPECT_EQ(q->Label1(1)->text(), "Part 100");
    ClickButton(q, "Ok");
  });
  frmNoQty warning;
  // 1234.5 less 7 is 1227.5. The expected texts also check the thousands separator and that a
  // whole number has no decimals.
  warning.ShowQtyWarning("Part 100", 1234.5f, 7);
  EXPECT_EQ(shown[0], "1,234.5");
  EXPECT_EQ(shown[1], "7");
  EXPECT_EQ(shown[2], "1,227.5");

  // An inventory item of the company, with its quantity on hand.
  OpenCompany({{"Account", "<Name>Sales</Name><AccountType>Income</AccountType>"},
               {"Account", "<Name>Stock</Name><AccountType>OtherCurrentAsset</AccountType>"},
               {"Account", "<Name>COGS</Name><AccountType>CostOfGoodsSold</AccountType>"},
               {"ItemInventory", "<Name>Part 100</Name>" + guitest::Ref("IncomeAccountRef", "Sales") +
                                     guitest::Ref("COGSAccountRef", "COGS") + guitest::Ref("AssetAccountRef", "Stock") +
                                     "<QuantityOnHand>2.5</QuantityOnHand>"}});
  auto items = Pavimo60::Items::Create();
  auto part = std::dynamic_pointer_cast<Pavimo60::ItemInventory>(items->GetByFullName("Part 100"));
  ASSERT_TRUE(part);
  OnNextModal([&](QWidget* w) {
    auto* q = qobject_cast<frmNoQty*>(w);
    for (int i = 0; i < 3; ++i) shown[i] = q->Label2(i)->text().toStdString();
    ClickButton(q, "Ok");
  });
  frmNoQty second;
  // This overload reads the figures from the item: 2.5 on hand and nothing on sales orders leave
  // 2.5 available.
  second.ShowQtyWarning(*part);
  EXPECT_EQ(shown[0], "2.5");
  EXPECT_EQ(shown[1], "0");
  EXPECT_EQ(shown[2], "2.5");

  auto forms = qbForms::Create();
  auto form = forms->Add("Mine", uxFormTypeInvoice);
  const auto& dict = gFieldDictionary();
  form->HeaderFields()->Add("Title", "My Invoice", 0, true, dict->Item(platform::Variant("Title")));
  form->HeaderFields()->Add("TxnDate", "When", 0, true, dict->Item(platform::Variant("TxnDate")));
  // This field must not land in one of the rows checked: row 2, the invoice number, has no field
  // in this template and keeps its own caption, unticked.
  form->HeaderFields()->Add("Other", "Else", 0, true, dict->Item(platform::Variant("Other")));
  std::string title0, title1, title2;
  // Starts as true so that the false expected later has to come from the dialog.
  bool ticked2 = true;
  OnNextModal([&](QWidget* w) {
    auto* f = qobject_cast<frmCustomize*>(w);
    title0 = f->txtTitle(0)->text().toStdString();
    title1 = f->txtTitle(1)->text().toStdString();
    title2 = f->txtTitle(2)->text().toStdString();
    ticked2 = f->chkScreen(2)->isChecked();
    ClickButton(f, "OK");
  });
  frmCustomize customize;
  EXPECT_FALSE(customize.EditForm(*form));
  EXPECT_EQ(title0, "My Invoice");
  EXPECT_EQ(title1, "When");
  EXPECT_EQ(title2, "Invoice #");
  EXPECT_FALSE(ticked2);
  // Item counts from 1, so this is the Title field; its caption is the same after the dialog was
  // closed with OK.
  EXPECT_EQ(form->HeaderFields()->Item(platform::Variant(1))->Caption, "My Invoice");
}

TEST_F(Dialogs, TheCustomizeWindowShowsEveryTabAtItsOpeningSize) {
  frmCustomize customize;
  customize.show();
  // The tab positions are measured below, so the window must first be laid out and on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&customize));
  QTabBar* bar = customize.tabs()->tabBar();
  ASSERT_EQ(bar->count(), 5);
  for (int i = 0; i < bar->count(); ++i)
    EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << bar->tabText(i).toStdString() << " is cut off";
  // Qt shows these scroll arrows when the tabs do not fit into the bar, so a visible one means the
  // window opens too narrow.
  for (auto* arrow : bar->findChildren<QToolButton*>()) EXPECT_FALSE(arrow->isVisible());
  EXPECT_TRUE(customize.grab().save(QString::fromStdString(ScreenshotPath("fennick6-customize.png"))));
}

TEST_F(Dialogs, TheMainFormIsWhatTheDialogsCentreOver) {
  auto* host = new QWidget;
  host->setGeometry(100, 100, 600, 400);
  SetMainForm(host);
  EXPECT_EQ(MainForm(), host);
  QDialog d;
  d.resize(200, 100);
  PositionForm(&d, host);
  FormRect owner = RectOf(host), dialog = RectOf(&d);
  // The overload that works on plain rectangles gives the position expected of the one that moves
  // the widget.
  FormRect expected = Fennick6::PositionForm(dialog, owner);
  // To the pixel (15 twips at the offscreen screen's resolution).
  EXPECT_NEAR(dialog.left, expected.left, 15);
  EXPECT_NEAR(dialog.top, expected.top, 15);
  // Deleting the main form must reset the stored pointer, or later dialogs would be placed over a
  // destroyed widget.
  delete host;
  EXPECT_EQ(MainForm(), nullptr);
}

// ---- every window's buttons

// Each button of the library's windows and of the report picker is wide
// enough for its caption in bold, as it shows it while it has the focus.
TEST(BoldCaptions, EveryButtonOfTheLibrarysWindowsFitsItsCaptionInBold) {
  // Holds a function instead of a finished window, so that each one is built in its own pass and
  // destroyed before the next.
  struct Window {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
  };
  const Window windows[] = {
      {"frmCustomize", [] { return std::make_unique<frmCustomize>(); }},
      {"frmFields", [] { return std::make_unique<frmFields>(); }},
      {"frmNoQty", [] { return std::make_unique<frmNoQty>(); }},
      {"frmNotes", [] { return std::make_unique<frmNotes>(); }},
      {"frmMemReport", [] { return std::make_unique<frmMemReport>(); }},
      {"uxReportSelect", [] {
         // The picker is a control and not a window, so it gets a plain widget as its host; the
         // layout makes that widget its parent, and the two are destroyed together.
         auto form = std::make_unique<QWidget>();
         auto* picker = new uxReportSelect;
         picker->ReadProperties(controlhost::PropertyBag());
         (new QVBoxLayout(form.get()))->addWidget(picker);
         return form;
       }},
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(w.name);
    auto window = w.make();
    ExpectButtonsFitBoldCaptions(window.get(), std::string("bold-captions-fennick6-") + w.name + ".png");
  }
}

}  // namespace
}  // namespace Fennick6
