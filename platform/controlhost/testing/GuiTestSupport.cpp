#include "platform/controlhost/testing/GuiTestSupport.h"

#include "platform/controlhost/FormKit.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>

namespace controlhost::testing {
namespace {

// The application object of the test program, made before the first test.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "gui_tests";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
  }
  void TearDown() override {
    delete app_;
    app_ = nullptr;
  }

 private:
  QApplication* app_ = nullptr;
};
[[maybe_unused]] auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

struct Handler {
  std::function<void(QWidget*)> act;
  bool boxesOnly = false;
  QString windowName;  // when set, only a window of that object name
};
std::deque<Handler>& Handlers() {
  static std::deque<Handler> h;
  return h;
}
QTimer* gWatcher = nullptr;
// Held weakly: a window closed and freed is never mistaken for a new one at its address.
QPointer<QWidget> gLastHandled;

void Watch() {
  QWidget* w = QApplication::activeModalWidget();
  if (!w || Handlers().empty() || w == gLastHandled) return;
  if (!w->isVisible()) return;
  if (Handlers().front().boxesOnly && !qobject_cast<QMessageBox*>(w)) return;
  if (!Handlers().front().windowName.isEmpty() && w->objectName() != Handlers().front().windowName) return;
  gLastHandled = w;
  if (std::getenv("GUI_TEST_DEBUG")) fprintf(stderr, "modal: %s\n", WindowText(w).c_str());
  auto act = std::move(Handlers().front().act);
  Handlers().pop_front();
  // Run outside the watcher's own slot: a window the handler opens (a box
  // asked by a click) is then watched like any other.
  QPointer<QWidget> target(w);
  QTimer::singleShot(0, qApp, [act = std::move(act), target] {
    if (target) act(target);
  });
}

void EnsureWatcher() {
  if (gWatcher) return;
  gWatcher = new QTimer(qApp);
  QObject::connect(gWatcher, &QTimer::timeout, [] { Watch(); });
  gWatcher->start(5);
}

QString Plain(QString s) { return s.remove(QChar('&')); }

}  // namespace

void OnNextModal(std::function<void(QWidget*)> act) {
  EnsureWatcher();
  Handlers().push_back({std::move(act), false, {}});
}

void OnNextMessageBox(std::function<void(QWidget*)> act) {
  EnsureWatcher();
  Handlers().push_back({std::move(act), true, {}});
}

void OnNextWindowNamed(const QString& name, std::function<void(QWidget*)> act) {
  EnsureWatcher();
  Handlers().push_back({std::move(act), false, name});
}

void ClickOnNextMessageBox(const QString& button, std::string* shownText) {
  OnNextMessageBox([button, shownText](QWidget* w) {
    if (shownText) *shownText = WindowText(w);
    EXPECT_TRUE(ClickButton(w, button)) << "no button " << button.toStdString() << " in: " << WindowText(w);
  });
}

void ClickOnNextModal(const QString& button, std::string* shownText) {
  OnNextModal([button, shownText](QWidget* w) {
    if (shownText) *shownText = WindowText(w);
    EXPECT_TRUE(ClickButton(w, button)) << "no button " << button.toStdString() << " in: " << WindowText(w);
  });
}

int PendingModalHandlers() { return int(Handlers().size()); }

void ResetModalHandlers() {
  Handlers().clear();
  gLastHandled = nullptr;
  while (QWidget* w = QApplication::activeModalWidget()) {
    w->close();
    if (QApplication::activeModalWidget() == w) break;
  }
}

std::string WindowText(QWidget* w) {
  if (auto* box = qobject_cast<QMessageBox*>(w)) return box->text().toStdString();
  std::string out;
  for (auto* l : w->findChildren<QLabel*>()) {
    if (l->text().isEmpty() || !l->isVisibleTo(w)) continue;
    if (!out.empty()) out += "\n";
    out += l->text().toStdString();
  }
  return out;
}

bool ClickButton(QWidget* window, const QString& text) {
  for (auto* b : window->findChildren<QAbstractButton*>()) {
    if (Plain(b->text()).compare(Plain(text), Qt::CaseInsensitive) == 0 && b->isEnabled()) {
      b->click();
      return true;
    }
  }
  return false;
}

bool RunUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

double DrawnShare(const QPixmap& picture) {
  const QImage image = picture.toImage();
  if (image.isNull()) return 0;
  long drawn = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) drawn += qAlpha(image.pixel(x, y)) > 0;
  return double(drawn) / (double(image.width()) * image.height());
}

void ExpectDroppedListFitsCombo(QComboBox* combo, int controlWidth, const std::string& shot) {
  combo->showPopup();
  QWidget* list = combo->view()->window();
  ASSERT_TRUE(RunUntil([&] { return list->isVisible(); }));
  int widest = 0;
  for (int r = 0; r < combo->count(); ++r)
    widest = std::max(widest, combo->view()->fontMetrics().horizontalAdvance(combo->itemText(r)));
  EXPECT_GE(list->width(), combo->width());
  // The rows' area, inside the list's frame; room for a scroll bar and margins.
  EXPECT_LE(combo->view()->width(), std::max(controlWidth, widest + 64)) << "widest row " << widest;
  EXPECT_TRUE(list->grab().save(QString::fromStdString(ScreenshotPath(shot))));
  combo->hidePopup();
}

namespace {
// The caption as a button shows it: "&&" is an ampersand, "&" marks the mnemonic.
QString ShownCaption(QString text) {
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QChar('&'));
  text.replace(QChar(1), QChar('&'));
  return text;
}
// The width a button gives its caption: its rectangle less frame and margins.
int CaptionRoom(QPushButton* b) {
  QStyleOptionButton opt;
  InitButtonOption(b, &opt);
  int room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
  if (!b->icon().isNull()) room -= b->iconSize().width() + 4;
  return room;
}
int BoldWidth(QPushButton* b) {
  QFont bold = b->font();
  bold.setBold(true);
  return QFontMetrics(bold).horizontalAdvance(ShownCaption(b->text()));
}
}  // namespace

void ExpectButtonsFitBoldCaptions(QWidget* window, const std::string& shot) {
  window->show();
  QApplication::processEvents();
  const QSize opened = window->size();
  std::vector<std::pair<QTabWidget*, int>> pages{{nullptr, 0}};
  for (QTabWidget* t : window->findChildren<QTabWidget*>())
    for (int i = 0; i < t->count(); ++i) pages.emplace_back(t, i);
  QPushButton* longest = nullptr;
  int longestPage = 0;
  int checked = 0;
  QSet<QPushButton*> seen;  // the buttons below a tab widget show on every page
  for (std::size_t p = 0; p < pages.size(); ++p) {
    if (pages[p].first) pages[p].first->setCurrentIndex(pages[p].second);
    QApplication::processEvents();
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
      if (!b->isVisible() || b->text().isEmpty() || seen.contains(b)) continue;
      seen.insert(b);
      SCOPED_TRACE(b->objectName().toStdString() + " \"" + ShownCaption(b->text()).toStdString() + "\"");
      ++checked;
      // The rule's buttons: room reserved before the focus comes, so nothing
      // moves when it does. The others show their caption as it is.
      const bool boldRule = b->property("kelvaroBoldOnFocus").toBool();
      const int caption = QFontMetrics(b->font()).horizontalAdvance(ShownCaption(b->text()));
      EXPECT_GE(CaptionRoom(b), boldRule ? BoldWidth(b) : caption) << "width " << b->width() << " without the focus";
      if (boldRule && b->isEnabled() && b->focusPolicy() != Qt::NoFocus) {
        b->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        if (b->hasFocus()) {
          EXPECT_TRUE(b->font().bold());
          EXPECT_GE(CaptionRoom(b), QFontMetrics(b->font()).horizontalAdvance(ShownCaption(b->text())))
              << "width " << b->width() << " with the focus";
        }
      }
      if (!longest || ShownCaption(b->text()).size() > ShownCaption(longest->text()).size()) {
        longest = b;
        longestPage = int(p);
      }
    }
  }
  EXPECT_GT(checked, 0) << "no button to check";
  EXPECT_EQ(window->size(), opened) << "the window changed size as the focus moved";
  if (!longest) return;
  if (pages[std::size_t(longestPage)].first)
    pages[std::size_t(longestPage)].first->setCurrentIndex(pages[std::size_t(longestPage)].second);
  longest->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_TRUE(window->grab().save(QString::fromStdString(ScreenshotPath(shot))));
}

std::string ScreenshotPath(const std::string& name) {
#ifdef KELVARO_BUILD_DIR
  std::filesystem::path dir = std::filesystem::path(KELVARO_BUILD_DIR) / "screenshots";
#else
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "screenshots";
#endif
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

FormTest::FormTest() { new QVBoxLayout(&form_); }

void FormTest::TearDown() { ResetModalHandlers(); }

void FormTest::AddToForm(QWidget* w) { form_.layout()->addWidget(w); }

void FormTest::Show() {
  auto* box = new QLineEdit(&form_);
  box->setObjectName("other");
  other_ = box;
  AddToForm(box);
  form_.show();
  QApplication::setActiveWindow(&form_);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
}

void FormTest::Reactivate() {
  QApplication::setActiveWindow(&form_);
  EXPECT_TRUE(QTest::qWaitForWindowActive(&form_));
}

}  // namespace controlhost::testing
