// The About box: its versions, one shared instance, and what a click closes.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <regex>

#include "dunmere_rt/common/forms/ClickableLabel.h"
#include "dunmere_rt/common/forms/frmabtN.h"
#include "dunmere_rt/common/forms/tests/GuiTestSupport.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/testing/TestEnv.h"

namespace dunmere_rt::testing {
namespace {

// Qt destroys an object given to deleteLater only when the event loop delivers its DeferredDelete
// event. No loop runs between the steps of a test, so the event is delivered by hand here.
void DeleteClosed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

TEST(frmabtN, ShowsTheProgramAndLibraryVersions) {
  // The address is stored before the box is shown, because Label8 is expected to carry it further
  // down.
  modRegistry::SetRegValue(platform::Variant(std::string("https://example.org/dunmere")), modRegistry::kRegSz,
                           modRegistry::kSettingsKey, "MakerWebSite");
  frmabtN::ShowAbout(nullptr);
  frmabtN* box = frmabtN::Instance();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_FALSE(box->isModal());
  EXPECT_EQ(box->lblVersion->text().toStdString(), "Dunmere Real Time 6.0  (6.0.12)");
  const std::regex version(R"(\d+\.\d+\.\d+)");
  for (auto [label, prefix] : {std::pair{box->lblPavimoVer, "Pavimo Version: "},
                               std::pair{box->lblPavimoDBVer, "PavimoDB Version: "},
                               std::pair{box->lblquorlen, "Background Processor Version: "}}) {
    std::string text = label->text().toStdString();
    SCOPED_TRACE(text);
    // Searching back from position 0 can match only at the start, so 0 means the text begins with
    // the prefix. It is an ASSERT because substr below throws when the text is shorter than the
    // prefix.
    ASSERT_EQ(text.rfind(prefix, 0), 0u);
    // regex_match must cover the whole remainder: "6.0.12" passes, "6.0.12 beta" does not.
    EXPECT_TRUE(std::regex_match(text.substr(std::string(prefix).size()), version));
  }
  EXPECT_EQ(box->Label8->text().toStdString(), "https://example.org/dunmere");
  EXPECT_EQ(box->Label1->text().toStdString(), frmabtN::Forum());
  EXPECT_EQ(box->lblemail->text().toStdString(), frmabtN::SupportEmail());
  // The banner is a picture a person sees: of the banner's size, mostly drawn.
  EXPECT_GE(box->Picture1->pixmap().height(), 48);
  EXPECT_GT(DrawnShare(box->Picture1->pixmap()), 0.3);
  EXPECT_FALSE(box->Picture2->pixmap().isNull());
  EXPECT_TRUE(box->grab().save(QString::fromStdString(ScreenshotPath("about-box.png"))));
  box->close();
  // Without this the closed box could still be the shared instance when the next test starts.
  DeleteClosed();
}

TEST(frmabtN, OneBoxAtATimeAndWhatAClickCloses) {
  frmabtN::ShowAbout(nullptr);
  // A QPointer turns null when its object is destroyed, so the deletion can be checked below
  // without touching freed memory.
  QPointer<frmabtN> first = frmabtN::Instance();
  frmabtN::ShowAbout(nullptr);
  EXPECT_EQ(frmabtN::Instance(), first.data());

  // The captions keep the box open; the background, the legal notice and the banner close it.
  QTest::mouseClick(first->Label5, Qt::LeftButton);
  QTest::mouseClick(first->Label7, Qt::LeftButton);
  QTest::mouseClick(first->lblPavimoVer, Qt::LeftButton);
  EXPECT_TRUE(first->isVisible());
  QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_FALSE(first->isVisible());
  DeleteClosed();
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(frmabtN::Instance(), nullptr);

  // The closers are member pointers because each round builds a new box; the labels of the last
  // one are gone with it.
  for (auto closer : {&frmabtN::Label3_0, &frmabtN::Label3_1, &frmabtN::Picture1}) {
    frmabtN::ShowAbout(nullptr);
    frmabtN* box = frmabtN::Instance();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->lblVersion->text().isEmpty());  // loaded anew
    QTest::mouseClick(box->*closer, Qt::LeftButton);
    EXPECT_FALSE(box->isVisible());
    DeleteClosed();
    EXPECT_EQ(frmabtN::Instance(), nullptr);
  }
}

}  // namespace
}  // namespace dunmere_rt::testing
