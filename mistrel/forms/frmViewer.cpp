#include "mistrel/forms/frmViewer.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "mistrel/LogView.h"
#include "mistrel/MistrelState.h"
#include "mistrel/forms/Host.h"
#include "mistrel/forms/frmDetail.h"
#include "platform/controlhost/CellColumns.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/ThreadContext.h"

namespace Mistrel::forms {

namespace {
struct ViewerSlot {
  QPointer<frmViewer> window;
};
QPointer<frmViewer>& Slot() { return platform::ThreadContext::Current().Get<ViewerSlot>().window; }

struct Column {
  const char* header;
  int widthTwips;
  double share;
};
constexpr Column kColumns[4] = {
    {"Date", 1500, 1.0 / 6}, {"Value", 1000, 1.0 / 9}, {"Subject", 2000, 2.0 / 9}, {"Description", 4500, 0.5}};
}  // namespace

frmViewer::frmViewer(QWidget* parent) : QDialog(parent) {
  setObjectName("frmViewer");
  setWindowTitle("Application log viewer");
  auto* layout = new QVBoxLayout(this);
  Toolbar1 = new QToolBar(this);
  Toolbar1->setObjectName("Toolbar1");
  const char* names[4] = {"Open", "Reload", "Clear", "Details"};
  for (int i = 0; i < 4; ++i) {
    toolbarActions[i] = Toolbar1->addAction(names[i]);
    toolbarActions[i]->setObjectName(QString("Toolbar1_%1").arg(i + 1));
    connect(toolbarActions[i], &QAction::triggered, this, [this, i] { ToolbarButton(i + 1); });
  }
  layout->addWidget(Toolbar1);
  picLoad = new QLabel("Loading the log file. Please wait...", this);
  picLoad->setObjectName("picLoad");
  picLoad->hide();
  layout->addWidget(picLoad);
  flex = new QTableWidget(0, 4, this);
  flex->setObjectName("flex");
  flex->setEditTriggers(QAbstractItemView::NoEditTriggers);
  flex->setSelectionBehavior(QAbstractItemView::SelectRows);
  flex->verticalHeader()->hide();
  flex->setStyleSheet("QTableWidget { gridline-color: rgb(198, 216, 234); }");
  flex->horizontalHeader()->setStretchLastSection(false);
  flex->setWordWrap(true);  // a description wraps in its row
  flex->viewport()->installEventFilter(this);
  layout->addWidget(flex);
  auto* bottom = new QHBoxLayout;
  Label2 = new QLabel(this);
  Label2->setObjectName("Label2");
  bottom->addWidget(Label2);
  bottom->addStretch();
  Command1 = new QPushButton("Close", this);
  Command1->setObjectName("Command1");
  BoldWhileFocused(Command1);
  bottom->addWidget(Command1);
  layout->addLayout(bottom);
  connect(Command1, &QPushButton::clicked, this, [this] { Guarded(this, [this] { accept(); }); });
  // Details open on a double click of a row; the other grid events do nothing.
  connect(flex, &QTableWidget::cellDoubleClicked, this, [this](int, int) { Quietly([this] { ShowDetails(); }); });
  PrepareGrid();
  resize(Twips(10000, this), Twips(6000, this));
}

frmViewer* frmViewer::Open() { return Slot().data(); }

void frmViewer::PrepareGrid() {
  flex->setRowCount(0);
  for (int c = 0; c < 4; ++c) {
    auto* item = new QTableWidgetItem(kColumns[c].header);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    flex->setHorizontalHeaderItem(c, item);
    flex->setColumnWidth(c, Twips(kColumns[c].widthTwips, this));
  }
  flex->horizontalHeader()->setFixedHeight(Twips(405, this));
}

void frmViewer::Fill(const std::string& path, std::int32_t delimeter) {
  auto rows = ReadLogFile(path, delimeter);
  picLoad->show();
  PrepareGrid();
  auto& st = State();
  st.viewerFile = path;
  st.viewerDelimiter = delimeter;
  flex->setRowCount(int(rows.size()));
  for (int r = 0; r < int(rows.size()); ++r)
    for (int c = 0; c < 4; ++c) flex->setItem(r, c, new QTableWidgetItem(Q(rows[std::size_t(r)][std::size_t(c)])));
  picLoad->hide();
  // Read again in a shown window: the shares of its grid, not the widths
  // the grid is prepared with; the rows as tall as their texts at once.
  if (isVisible())
    FitColumns();
  else
    FitRows();
  Label2->setText(Q("Total: " + platform::IntToText(std::int64_t(rows.size())) + " events"));
  setWindowTitle(Q("Application log viewer - Connected to " + path));
}

void frmViewer::ShowErrViewer(const std::string& path, std::int32_t delimeter) {
  QPointer<frmViewer>& slot = Slot();
  if (slot && slot->isVisible()) {
    slot->Fill(path, delimeter);
    return;
  }
  // Read before a window opens: a missing file is reported and nothing shows.
  ReadLogFile(path, delimeter);
  std::unique_ptr<frmViewer> viewer(new frmViewer(QApplication::activeWindow()));
  viewer->Fill(path, delimeter);
  slot = viewer.get();
  viewer->exec();
}

void frmViewer::ToolbarButton(int index) {
  // Failures inside the viewer (a cancelled dialog, a missing file) are
  // passed over: the grid keeps what it showed.
  Quietly([&] {
    auto& st = State();
    switch (index) {
      case 1: {
        std::string file = OpenFileDialog(this, "Open log file", "log Files (*.txt) |*.txt|");
        st.viewerFile = file;
        ShowErrViewer(file, st.viewerDelimiter);
        break;
      }
      case 2: ShowErrViewer(st.viewerFile, st.viewerDelimiter); break;
      case 3:
        if (MessageBox(this, "Are you sure you want to clear the error log?", 4 + 48 + 256, "Confirm delete") == 6) {
          ClearLogFile(st.viewerFile);
          ShowErrViewer(st.viewerFile, st.viewerDelimiter);
        }
        break;
      case 4: ShowDetails(); break;
      default: break;
    }
  });
}

void frmViewer::ShowDetails() {
  int row = flex->currentRow();
  if (row < 0) return;
  auto text = [&](int c) { auto* item = flex->item(row, c); return item ? item->text() : QString(); };
  frmDetail detail(this);
  detail.lbldet[0]->setText(text(0));
  detail.lbldet[1]->setText(text(1));
  detail.lbldet[2]->setText(text(2));
  detail.Text1->setPlainText(text(3));
  detail.exec();
}

bool frmViewer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == flex->viewport() && event->type() == QEvent::Resize) FitColumns();
  return QDialog::eventFilter(watched, event);
}

namespace {
// The width the widest word of a column's cells takes: a wrapping cell can
// be no narrower without cutting one.
int WidestWordWidth(const QTableWidget* grid, int column) {
  int widest = 0;
  for (int r = 0; r < grid->rowCount(); ++r)
    if (auto* item = grid->item(r, column))
      for (const QString& word : item->text().split(QChar(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, controlhost::CellWidthFor(grid, word));
  return widest;
}
}  // namespace

void frmViewer::FitColumns() {
  // The columns take their shares of the width the grid shows rows in (the
  // layout's, less a vertical scroll bar when one is shown), so the four
  // fill it without a horizontal scroll bar. Date, Value and Subject take
  // more when a cell of theirs needs it (an error number such as
  // -2147220472 is wider than its share), from the Description, but never
  // so much that it keeps less than a third: a long source ("RefreshDatabase
  // TABLE NAME:" and the table) then wraps in its cell, down to its widest
  // word. The Description takes what is left and wraps; each row is as tall
  // as its texts, so every cell shows whole.
  const int width = flex->viewport()->width();
  int want[3], least[3];
  int wanted = 0, spare = 0;
  for (int c = 0; c < 3; ++c) {
    const int share = int(width * kColumns[c].share + 0.5);
    want[c] = share;
    for (int r = 0; r < flex->rowCount(); ++r)
      if (auto* item = flex->item(r, c)) want[c] = std::max(want[c], controlhost::CellWidthFor(flex, item->text()));
    least[c] = std::min(want[c], std::max(share, WidestWordWidth(flex, c)));
    wanted += want[c];
    spare += want[c] - least[c];
  }
  // What the three may take; what they want beyond it comes off each in
  // proportion to how far it could wrap.
  const int room = width - width / 3;
  const int over = std::min(std::max(0, wanted - room), spare);
  int used = 0;
  for (int c = 0; c < 3; ++c) {
    int w = want[c];
    if (over > 0) w -= int((std::int64_t(over) * (want[c] - least[c]) + spare - 1) / spare);
    w = std::max(w, least[c]);
    flex->setColumnWidth(c, w);
    used += w;
  }
  flex->setColumnWidth(3, std::max(width / 4, width - used));
  FitRows();
}

void frmViewer::FitRows() {
  const int least = Twips(450, this);
  for (int r = 0; r < flex->rowCount(); ++r) {
    flex->resizeRowToContents(r);
    if (flex->rowHeight(r) < least) flex->setRowHeight(r, least);
  }
}

}  // namespace Mistrel::forms
