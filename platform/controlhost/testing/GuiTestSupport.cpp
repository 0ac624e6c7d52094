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
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>
#include <QTabWidget>
#include <QTimer>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>

namespace controlhost::testing {
namespace {

// The status that tells ctest a test was skipped (SKIP_RETURN_CODE).
constexpr int kSkipped = 77;

// An X server of the test program's own, on a display no other server has:
// the programs' windows then meet real fonts, a real screen and real focus
// rules, and no other test takes the keyboard focus from them. It ends with
// the test program (and with it when the program dies: the parent's death
// ends it).
class OwnXServer {
 public:
  // Starts the server and names its display in DISPLAY; false when no
  // Xvfb is installed.
  bool Start() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      close(fds[0]);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) {
      close(fds[0]);
      return false;
    }
    // The server writes its display's number once it takes connections;
    // a server that cannot start closes the pipe without a word.
    std::string number;
    char c;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
      Stop();
      return false;
    }
    qputenv("DISPLAY", QByteArray(":") + QByteArray::fromStdString(number));
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// The application object of the test program, made before the first test:
// on Qt's offscreen platform, or under an X server of its own when
// KELVARO_GUI_PLATFORM is "xvfb" (the tests' second run, "xvfb.*").
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qgetenv("KELVARO_GUI_PLATFORM") == "xvfb") {
      if (!server_.Start()) {
        std::fprintf(stderr,
                     "Xvfb is not installed (scripts/setup installs it): the window tests under an X server"
                     " are skipped.\n");
        std::exit(kSkipped);
      }
    } else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc = 1;
    static char name[] = "gui_tests";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
  }
  void TearDown() override {
    delete app_;
    app_ = nullptr;
    server_.Stop();
  }

 private:
  OwnXServer server_;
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
    if (!target) return;
    // The new window takes the keyboard focus, as a window manager gives it.
    Activate(target);
    EXPECT_TRUE(QTest::qWaitForWindowActive(target, 2000)) << "the new window took no focus";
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
// The window and each page of its tab widgets in turn: {tab widget, index},
// the first entry the window as it opened.
std::vector<std::pair<QTabWidget*, int>> WindowPages(QWidget* window) {
  std::vector<std::pair<QTabWidget*, int>> pages{{nullptr, 0}};
  for (QTabWidget* t : window->findChildren<QTabWidget*>())
    for (int i = 0; i < t->count(); ++i) pages.emplace_back(t, i);
  return pages;
}
int BoldWidth(QPushButton* b) {
  QFont bold = b->font();
  bold.setBold(true);
  return QFontMetrics(bold).horizontalAdvance(ShownCaption(b->text()));
}
}  // namespace

void ExpectButtonsFitBoldCaptions(QWidget* window, const std::string& shot) {
  window->show();
  Activate(window);
  EXPECT_TRUE(QTest::qWaitForWindowActive(window, 2000)) << "the window took no focus";
  QApplication::processEvents();
  const QSize opened = window->size();
  const auto pages = WindowPages(window);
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

std::string GuiPlatform() { return QGuiApplication::platformName().toStdString(); }

std::string ScreenshotPath(const std::string& name) {
#ifdef KELVARO_BUILD_DIR
  std::filesystem::path dir = std::filesystem::path(KELVARO_BUILD_DIR) / "screenshots";
#else
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "screenshots";
#endif
  if (GuiPlatform() == "xcb") dir /= "xvfb";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

namespace {
// The option a view paints a cell with: the view's own, then its
// delegate's for the cell (text, check box, icon, font). Both are
// protected members of Qt's classes, reached here through a member pointer.
struct ViewOptionAccess : QAbstractItemView {
  static void Init(const QAbstractItemView* view, QStyleOptionViewItem* option) {
    (view->*&ViewOptionAccess::initViewItemOption)(option);
  }
};
struct DelegateOptionAccess : QStyledItemDelegate {
  static void Init(const QStyledItemDelegate* delegate, QStyleOptionViewItem* option, const QModelIndex& index) {
    (delegate->*&DelegateOptionAccess::initStyleOption)(option, index);
  }
};

// Checks one cell; false when it shows no text.
bool ExpectCellWhole(QAbstractItemView* view, const QModelIndex& index) {
  QStyleOptionViewItem option;
  ViewOptionAccess::Init(view, &option);
  option.rect = view->visualRect(index);
  if (option.rect.width() <= 0) return false;  // a hidden column
  if (auto* d = qobject_cast<QStyledItemDelegate*>(view->itemDelegateForIndex(index)))
    DelegateOptionAccess::Init(d, &option, index);
  if (!(option.features & QStyleOptionViewItem::HasDisplay) || option.text.isEmpty()) return false;
  // The style paints the text in this rectangle less its margin on either
  // side, and elides what the room does not hold.
  QStyle* style = view->style();
  const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  const qreal room = qreal(textRect.width() - 2 * margin);
  const qreal need = QFontMetricsF(option.font).horizontalAdvance(option.text);
  if (need > room && (option.features & QStyleOptionViewItem::WrapText)) {
    // A cell that wraps shows whole when its words, each on a line no
    // wider than the cell, fill no more lines than the cell is tall.
    const QRectF wrapped = QFontMetricsF(option.font).boundingRect(QRectF(0, 0, room, 1e6),
                                                                  int(Qt::TextWordWrap), option.text);
    EXPECT_TRUE(wrapped.width() <= room && wrapped.height() <= qreal(textRect.height()))
        << view->objectName().toStdString() << " row " << index.row() << " column " << index.column() << " \""
        << option.text.toStdString() << "\" is cut: cell " << textRect.width() << " x " << textRect.height()
        << " px, wrapped text " << wrapped.width() << " x " << wrapped.height() << " px";
    return true;
  }
  EXPECT_LE(need, room)
      << view->objectName().toStdString() << " row " << index.row() << " column " << index.column() << " \""
      << option.text.toStdString() << "\" is cut: column " << view->visualRect(index).width() << " px, text "
      << need << " px in " << option.font.family().toStdString() << " " << option.font.pointSizeF() << " pt";
  return true;
}

int ExpectRowsWhole(QAbstractItemView* view, const QModelIndex& parent, bool allRows) {
  QAbstractItemModel* model = view->model();
  auto* tree = qobject_cast<QTreeView*>(view);
  const QRect shown = view->viewport()->rect();
  int checked = 0;
  for (int r = 0; r < model->rowCount(parent); ++r) {
    const QModelIndex first = model->index(r, 0, parent);
    const QRect row = view->visualRect(first);
    auto* table = qobject_cast<QTableView*>(view);
    if (allRows || (row.bottom() >= shown.top() && row.top() <= shown.bottom()))
      for (int c = 0; c < model->columnCount(parent); ++c)
        if (!(table && table->isColumnHidden(c)) && !(tree && tree->isColumnHidden(c)))
          checked += ExpectCellWhole(view, model->index(r, c, parent));
    if (tree && tree->isExpanded(first)) checked += ExpectRowsWhole(view, first, allRows);
  }
  return checked;
}

}  // namespace

int ExpectNoCutCells(QAbstractItemView* view, bool allRows) {
  if (!view->model()) return 0;
  return ExpectRowsWhole(view, view->rootIndex(), allRows);
}

int ExpectNoCutCellsInWindow(QWidget* window, const std::string& shot) {
  window->show();
  QApplication::processEvents();
  int checked = 0;
  QSet<QAbstractItemView*> seen;
  const auto pages = WindowPages(window);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    if (pages[p].first) pages[p].first->setCurrentIndex(pages[p].second);
    QApplication::processEvents();
    bool shows = false;
    for (QAbstractItemView* v : window->findChildren<QAbstractItemView*>()) {
      if (!v->isVisible() || seen.contains(v)) continue;
      seen.insert(v);
      shows = true;
      SCOPED_TRACE(v->objectName().toStdString());
      checked += ExpectNoCutCells(v);
    }
    if (shows || p == 0) {
      std::string name = shot;
      if (p > 0) name.insert(name.rfind('.'), "-" + std::to_string(p));
      EXPECT_TRUE(window->grab().save(QString::fromStdString(ScreenshotPath(name))));
    }
  }
  return checked;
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
  Activate(&form_);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
}

void FormTest::Reactivate() {
  Activate(&form_);
  EXPECT_TRUE(QTest::qWaitForWindowActive(&form_));
}

void Activate(QWidget* window) {
  QApplication::setActiveWindow(window);
  // An X server without a window manager gives no window the keyboard
  // focus by itself: the window asks for it, as a window manager would
  // give it to the window a person clicked.
  window->activateWindow();
}

}  // namespace controlhost::testing
