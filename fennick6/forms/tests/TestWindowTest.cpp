// The test window: the connection control, a customer picker in raw mode,
// an item picker and an account picker on a generated company, one entry
// picked in each; its picture goes to build/screenshots.
#include <QFormLayout>
#include <QLineEdit>

#include "Pavimo60/enums/EnumTypes.h"
#include "fennick6/forms/PickerCombo.h"
#include "fennick6/forms/tests/FennickGuiSupport.h"
#include "fennick6/forms/uxAccountCombo.h"
#include "fennick6/forms/uxConnection.h"
#include "fennick6/forms/uxListCombo.h"
#include "platform/controlhost/PropertyBag.h"

namespace Fennick6 {
namespace {

using namespace controlhost::testing;
using guitest::FennickForm;

using TestWindow = FennickForm;

TEST_F(TestWindow, ConnectsToAGeneratedCompanyPicksInEachPickerAndIsSaved) {
  auto path = (platform::testing::TestDir() / "generated.qbw").string();
  QbSim::GenerateOptions o;
  o.scale = 40;
  // The company file has to exist, and the environment variable has to name it, before Connect
  // below opens the session.
  QbSim::Generate(path, {}, o);
  ::setenv("QBSIM_COMPANY", path.c_str(), 1);

  // Rows added to the form layout become children of this window, which deletes the controls when
  // it goes out of scope.
  QWidget window;
  window.setWindowTitle("Fennick6 pickers");
  auto* form = new QFormLayout(&window);
  auto* connection = new uxConnection;
  connection->SetAppName("Fennick6 test window");
  connection->SetMainForm(&window);
  form->addRow("Connection", connection);
  // Connecting comes before the pickers are loaded, since their lists are read from the open
  // company.
  ASSERT_EQ(connection->Connect(), 0);
  EXPECT_EQ(connection->CompanyPath(), path);

  // Hands the keys to the control in one bag; for the two list pickers this precedes Init, which
  // needs the list and mode set.
  auto load = [](controlhost::UserControl* c, std::initializer_list<std::pair<const char*, QVariant>> keys) {
    controlhost::PropertyBag bag;
    for (const auto& [k, v] : keys) bag.WriteProperty(k, v);
    c->ReadProperties(bag);
  };
  auto* customers = new uxListCombo;
  load(customers, {{"ListId", Pavimo60::voListCustomers}, {"UseRawXMLInterface", true}, {"ListWidth", 6000}});
  customers->Init();
  auto* items = new uxListCombo;
  load(items, {{"ListId", Pavimo60::voListItems}, {"UseRawXMLInterface", true}, {"ListWidth", 6000}});
  items->Init();
  auto* accounts = new uxAccountCombo;
  load(accounts, {{"ListFilter", uxAccountDepositTo}});
  form->addRow("Customer:Job", customers);
  form->addRow("Item", items);
  form->addRow("Deposit to", accounts);
  window.resize(420, 200);
  window.show();
  // Key events and focus further down need the window active.
  Activate(&window);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  ASSERT_GT(customers->fpCombo1()->RowCount(), 1);
  std::string job;
  // Takes the first full name with a colon, which marks a job under a customer, and stops there.
  // Generated names are not fixed, so the test looks one up.
  for (int r = 0; r < customers->fpCombo1()->RowCount() && job.empty(); ++r)
    if (customers->fpCombo1()->Cell(0, r).find(':') != std::string::npos) job = customers->fpCombo1()->Cell(0, r);
  ASSERT_FALSE(job.empty());
  customers->SetText(job);
  EXPECT_GE(customers->CurrentRow(), 0);

  items->fpCombo1()->setFocus();
  QTest::keyClicks(items->fpCombo1(), "Rep");
  EXPECT_EQ(items->Text(), "Repair");

  accounts->fpCombo1()->setFocus();
  // Typed letters find the account by name; FullName is compared because the account picker's text
  // can carry the number in front.
  QTest::keyClicks(accounts->fpCombo1(), "Che");
  EXPECT_EQ(accounts->FullName(), "Checking");
  // Correction is on but no answer to a message box is arranged: each picked entry has to pass
  // without a question.
  bool force = true;
  EXPECT_TRUE(customers->ValidateData(force));
  EXPECT_TRUE(items->ValidateData(force));
  EXPECT_TRUE(accounts->ValidateData(force));

  QPixmap picture = window.grab();
  std::string shot = ScreenshotPath("fennick6-pickers.png");
  ASSERT_TRUE(picture.save(QString::fromStdString(shot)));
  // Reads the picture back, so a file that was written but cannot be decoded also fails.
  EXPECT_FALSE(QImage(QString::fromStdString(shot)).isNull());
}

}  // namespace
}  // namespace Fennick6
