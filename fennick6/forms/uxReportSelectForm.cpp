// The report picker's form: its controls built, their signals wired, its
// properties, and its choices read back out of the controls. What the picker
// does with a report and its filters is in uxReportSelect.cpp.

#include "fennick6/forms/uxReportSelect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "platform/controlhost/CellColumns.h"
#include "platform/controlhost/FormKit.h"
#include "platform/controlhost/PropertyBag.h"
#include "tamsin6/uxDate.h"
#include "tamsin6/uxEnumCombo.h"

namespace Fennick6 {

using controlhost::S;
using Pavimo60::PavimoGlobals;

namespace {

// A date box whose validation, once it passes, is also the host's.
class ValidatedDate : public Tamsin6::uxDate {
 public:
  using uxDate::uxDate;
  // Run only after the base class's own check has left cancel false. It is empty until a host sets
  // it, so Validate tests it before the call.
  std::function<void()> validated;
  void Validate(bool& cancel) override {
    uxDate::Validate(cancel);
    if (!cancel && validated) validated();
  }
};

// The table number reaches the combo only through the property bag, so both properties have to be
// written before ReadProperties runs. The combo is returned without a parent; the layout it is
// added to gives it one, and with that an owner.
Tamsin6::uxEnumCombo* EnumCombo(int table, const char* name) {
  auto* c = new Tamsin6::uxEnumCombo;
  controlhost::PropertyBag bag;
  // As the picker's form saves them: its table, and the taller look.
  bag.WriteProperty("Enumeration", table, 0);
  bag.WriteProperty("Appearance", 2, 0);
  c->ReadProperties(bag);
  c->setObjectName(QString::fromLatin1(name));
  return c;
}

template <class W>
W* Named(W* w, const QString& name) {
  w->setObjectName(name);
  return w;
}
// Names a control of an array by its name and index: Indexed("Option2", 3) gives "Option2(3)".
QString Indexed(const char* name, int i) { return QString::fromLatin1(name) + "(" + QString::number(i) + ")"; }

QListWidget* ListBox(int index, bool extended) {
  auto* l = Named(new QListWidget, Indexed("List2", index));
  l->setSelectionMode(extended ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  return l;
}

QTreeWidget* GridList(const char* name, const char* kindTitle) {
  auto* t = Named(new QTreeWidget, QString::fromLatin1(name));
  t->setColumnCount(2);
  t->setHeaderLabels({QStringLiteral("Name"), QString::fromLatin1(kindTitle)});
  t->setRootIsDecorated(false);
  t->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // A tree's header stretches its last section unless told not to, which would widen the kind
  // column beyond its cells and compete with the stretch of the name column.
  t->header()->setStretchLastSection(false);
  // The kind column is as wide as its longest kind ("InventoryAssembly"),
  // the name takes the rest, and neither cuts a cell.
  t->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  controlhost::FitColumnsToCells(t);
  return t;
}

}  // namespace

// BuildControls runs before Connect because Connect reaches into the controls it made. It also
// means that the currentChanged a tab widget sends when its first page is added finds no listener,
// so FillTab is not run on a half-built form.
uxReportSelect::uxReportSelect(QWidget* parent) : controlhost::UserControl(parent) {
  BuildControls();
  Connect();
  // Created: only the report tab until a report is picked, no OK yet.
  for (int t = kTabAccounts; t <= kTabRowsCols; ++t) SSTab1->setTabEnabled(t, false);
  Command1[0]->setEnabled(false);
  Combo6->setCurrentIndex(0);
  SSTab1->setCurrentIndex(kTabReport);
  modifyMode_ = false;
}

uxReportSelect::~uxReportSelect() = default;

// ---- Building the controls -------------------------------------------------

void uxReportSelect::BuildControls() {
  auto* outer = new QVBoxLayout(this);
  SSTab1 = Named(new QTabWidget, QStringLiteral("SSTab1"));
  outer->addWidget(SSTab1);
  // The pages have to be added in the order of the kTab constants, because the constants are used
  // as page positions, as in the constructor's setTabEnabled and setCurrentIndex.
  SSTab1->addTab(BuildReportTab(), QStringLiteral("Report"));
  SSTab1->addTab(BuildAccountsTab(), QStringLiteral("Accounts"));
  SSTab1->addTab(BuildNamesTab(), QStringLiteral("Names"));
  SSTab1->addTab(BuildItemsTab(), QStringLiteral("Items"));
  SSTab1->addTab(BuildClassesTab(), QStringLiteral("Classes"));
  SSTab1->addTab(BuildTransactionsTab(), QStringLiteral("Transactions"));
  SSTab1->addTab(BuildRowsColsTab(), QStringLiteral("Rows && Cols"));
  auto* buttons = new QHBoxLayout;
  // The position of a caption is the index that Connect passes to Command1_Click, from 0 for Ok up
  // to 3 for Memorize, so a reordering here changes what each button does.
  const char* captions[] = {"Ok", "Cancel", "Clear Selections", "Memorize"};
  buttons->addStretch();
  for (int i = 0; i < 4; ++i) {
    Command1[i] = Named(new QPushButton(QString::fromLatin1(captions[i])), Indexed("Command1", i));
    buttons->addWidget(Command1[i]);
  }
  outer->addLayout(buttons);

  // As designed: every filter on "All", the columns on "Default", the lists
  // of the other choices disabled.
  for (int i : {0, 3, 8, 9, 12, 13}) Option2[i]->setChecked(true);
  // The radio buttons above were checked by code, which sends no clicked signal, the one
  // Option2_Click listens to, so the sides of each tab are set here directly.
  for (int tab = kTabAccounts; tab <= kTabRowsCols; ++tab) SetSide(tab, false, false);
  lblconfig->hide();
  cmdDelete->hide();
  controlhost::BoldButtonsWhileFocused(this);
}

QWidget* uxReportSelect::BuildReportTab() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  grid->addWidget(Named(new QLabel(QStringLiteral("Select a type of report.")), Indexed("Label1", 0)), 0, 0);
  Combo1 = Named(new QComboBox, QStringLiteral("Combo1"));
  // Becoming editable creates the line edit together with Qt's own completer, so this has to come
  // before the completer is removed. Connect also needs the line edit, which a combo that is not
  // editable does not have.
  Combo1->setEditable(true);
  Combo1->setCompleter(nullptr);  // the picker completes the typed text itself
  Combo1->setInsertPolicy(QComboBox::NoInsert);
  grid->addWidget(Combo1, 1, 0);
  grid->addWidget(Named(new QLabel(QStringLiteral("Select a report.")), Indexed("Label1", 1)), 2, 0);
  List1 = Named(new QListWidget, QStringLiteral("List1"));
  List1->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->addWidget(List1, 3, 0, 6, 1);
  cmdDelete = Named(new QPushButton(QStringLiteral("Delete")), QStringLiteral("cmdDelete"));
  grid->addWidget(cmdDelete, 9, 0, Qt::AlignLeft);

  auto* right = new QVBoxLayout;
  auto* basis = new QHBoxLayout;
  basis->addWidget(Named(new QLabel(QStringLiteral("Report Basis")), Indexed("Label3", 0)));
  Combo7 = Named(new QComboBox, QStringLiteral("Combo7"));
  // ReadChoices hands on the text of this box and not its index, so rewording an entry changes the
  // value that basisText carries.
  Combo7->addItems({QStringLiteral("Default"), QStringLiteral("Cash"), QStringLiteral("Accrual")});
  basis->addWidget(Combo7);
  basis->addWidget(Named(new QLabel(QStringLiteral("Detail Level")), Indexed("Label3", 1)));
  uxEnumCombo3 = EnumCombo(Pavimo60::voeReportDetailLevelFilterEnum, "uxEnumCombo3");
  uxEnumCombo3->setMinimumWidth(controlhost::TwipsToPixelsX(2000, this));
  basis->addWidget(uxEnumCombo3);
  right->addLayout(basis);

  Frame1 = Named(new QGroupBox(QStringLiteral("Report Open Balance as of:")), QStringLiteral("Frame1"));
  auto* f1 = new QHBoxLayout(Frame1);
  Option1[0] = Named(new QRadioButton(QStringLiteral("Today")), Indexed("Option1", 0));
  Option1[1] = Named(new QRadioButton(QStringLiteral("Report End Date")), Indexed("Option1", 1));
  Option1[0]->setChecked(true);
  f1->addWidget(Option1[0]);
  f1->addWidget(Option1[1]);
  right->addWidget(Frame1);

  frameDate = Named(new QGroupBox, QStringLiteral("frameDate"));
  auto* fd = new QGridLayout(frameDate);
  fd->addWidget(Named(new QLabel(QStringLiteral("Set the date range.")), Indexed("Label1", 2)), 0, 0, 1, 4);
  uxEnumCombo1 = EnumCombo(Pavimo60::voeReportDateMacro, "uxEnumCombo1");
  fd->addWidget(uxEnumCombo1, 1, 0, 1, 4);
  for (int i = 0; i < 2; ++i) {
    auto* d = new ValidatedDate;
    // As the picker's form saves them: a three-dimensional border, no text.
    controlhost::PropertyBag bag;
    bag.WriteProperty("BorderStyle", 1, 0);
    bag.WriteProperty("Appearance", 1, 0);
    bag.WriteProperty("Text", QString(), QStringLiteral("Text1"));
    d->ReadProperties(bag);
    d->setObjectName(Indexed("uxDate1", i));
    d->validated = [this] { controlhost::Guarded(this, [&] { DateValidated(); }); };
    uxDate1[i] = d;
    // Label and box of a pair sit side by side in row 2: i = 0 takes columns 0 and 1, i = 1 takes
    // columns 2 and 3. The labels go on from Label1(2) above, as Label1(3) and Label1(4).
    fd->addWidget(Named(new QLabel(QString::fromLatin1(i == 0 ? "From" : "To")), Indexed("Label1", 3 + i)), 2, 2 * i);
    d->setMinimumWidth(controlhost::TwipsToPixelsX(1500, this));
    fd->addWidget(d, 2, 2 * i + 1);
  }
  right->addWidget(frameDate);

  frameCalendar = Named(new QGroupBox(QStringLiteral("Calendar to use")), QStringLiteral("frameCalendar"));
  auto* fc = new QHBoxLayout(frameCalendar);
  Combo6 = Named(new QComboBox, QStringLiteral("Combo6"));
  Combo6->addItems({QStringLiteral("Default"), QStringLiteral("Fiscal Year"), QStringLiteral("Calendar Year"),
                    QStringLiteral("Tax Year")});
  fc->addWidget(Combo6);
  right->addWidget(frameCalendar);

  frameBudget = Named(new QGroupBox(QStringLiteral("Budget Parameters")), QStringLiteral("frameBudget"));
  auto* fb = new QGridLayout(frameBudget);
  fb->addWidget(Named(new QLabel(QStringLiteral("Fiscal Year")), Indexed("Label4", 0)), 0, 0);
  cboFiscalYear = Named(new QComboBox, QStringLiteral("cboFiscalYear"));
  fb->addWidget(cboFiscalYear, 0, 1);
  // The order fixes the meaning of uxBudgetEnum: ReadChoices reads 0 as the criterion, 1 as the
  // columns and 2 as the rows. Row and label are one further on, since the fiscal year has row 0
  // and Label4(0); i = 2 gives row 3 and Label4(3).
  const struct {
    const char* label;
    int table;
  } budget[] = {{"Criteria", Pavimo60::voeReportBudgetCriterion},
                {"Summarize Columns By", Pavimo60::voeReportBudgetSumColsByEnum},
                {"Summarize Row By", Pavimo60::voeReportBudgetSumRowsByEnum}};
  for (int i = 0; i < 3; ++i) {
    fb->addWidget(Named(new QLabel(QString::fromLatin1(budget[i].label)), Indexed("Label4", i + 1)), i + 1, 0);
    uxBudgetEnum[i] = EnumCombo(budget[i].table, "");
    uxBudgetEnum[i]->setObjectName(Indexed("uxBudgetEnum", i));
    uxBudgetEnum[i]->setMinimumWidth(controlhost::TwipsToPixelsX(2000, this));
    fb->addWidget(uxBudgetEnum[i], i + 1, 1);
  }
  frameBudget->hide();
  right->addWidget(frameBudget);
  lblconfig = Named(new QLabel(QStringLiteral("Loading configuration...")), QStringLiteral("lblconfig"));
  right->addWidget(lblconfig);
  right->addStretch();
  grid->addLayout(right, 0, 1, 10, 1);
  return page;
}

// A filter tab: its options, a type frame and a name frame side by side,
// each list with its "Clear Selections" button.
struct TabParts {
  QWidget* page;
  QVBoxLayout* options;
  QHBoxLayout* frames;
};
// The options stay at their natural height at the top, while the stretch of 1 gives the spare
// height to the frames. Both layouts are attached to the page before anything is added, so each
// widget added later gets the page as its parent at once.
static TabParts FilterPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* options = new QVBoxLayout;
  v->addLayout(options);
  auto* frames = new QHBoxLayout;
  v->addLayout(frames, 1);
  return {page, options, frames};
}

// Puts the list over a row with the extra widget at the left and the clear button at the right,
// and returns the frame it was given, so the call can sit inside an assignment. The frame must not
// have a layout yet, as a widget takes only one.
static QGroupBox* ListFrame(QGroupBox* frame, QWidget* list, QPushButton* clear, QWidget* extra = nullptr) {
  auto* l = new QVBoxLayout(frame);
  l->addWidget(list, 1);
  auto* row = new QHBoxLayout;
  if (extra) row->addWidget(extra);
  row->addStretch();
  row->addWidget(clear);
  l->addLayout(row);
  return frame;
}

QWidget* uxReportSelect::BuildAccountsTab() {
  auto p = FilterPage();
  const char* captions[] = {"All", "Filter by Type", "Filter by Name"};
  // The page is the parent of all three buttons, and radio buttons with one parent exclude each
  // other, so they form a group apart from the other tabs. The Option2 numbers run on across the
  // tabs: 0 to 2 here, 3 to 5 on Names.
  for (int i = 0; i < 3; ++i) p.options->addWidget(Option2[i] = Named(new QRadioButton(captions[i]), Indexed("Option2", i)));
  List2[0] = ListBox(0, false);
  // One account type can be chosen, but several names. This list must be filled row for row with
  // accountNames_, since SelectedKeys maps a selected row to the key at the same index.
  List2[1] = ListBox(1, true);
  for (int i : {0, 1}) Command2[i] = Named(new QPushButton(QStringLiteral("Clear Selections")), Indexed("Command2", i));
  Check1 = Named(new QCheckBox(QStringLiteral("Include Sub Accounts")), QStringLiteral("Check1"));
  Frame2 = ListFrame(Named(new QGroupBox(QStringLiteral("Type to Include")), QStringLiteral("Frame2")), List2[0], Command2[0]);
  Frame3 = ListFrame(Named(new QGroupBox(QStringLiteral("Names to Include")), QStringLiteral("Frame3")), List2[1], Command2[1]);
  p.frames->addWidget(Frame2);
  p.frames->addWidget(Frame3);
  auto* boxes = new QHBoxLayout;
  Check2 = Named(new QCheckBox(QStringLiteral("Include in-use accounts only")), QStringLiteral("Check2"));
  boxes->addWidget(Check2);
  boxes->addStretch();
  boxes->addWidget(Check1);
  static_cast<QVBoxLayout*>(p.page->layout())->addLayout(boxes);
  return p.page;
}

QWidget* uxReportSelect::BuildNamesTab() {
  auto p = FilterPage();
  const char* captions[] = {"All", "Filter by Type", "Filter by Name"};
  for (int i = 0; i < 3; ++i)
    p.options->addWidget(Option2[3 + i] = Named(new QRadioButton(captions[i]), Indexed("Option2", 3 + i)));
  List2[3] = ListBox(3, false);
  fpList1 = GridList("fpList1", "Type");
  // Button 3 sits under List2[3], the list of the same number, while button 2 sits under fpList1,
  // which has no place in List2. The Items tab does the same with 5 and 4.
  for (int i : {2, 3}) Command2[i] = Named(new QPushButton(QStringLiteral("Clear Selections")), Indexed("Command2", i));
  Check3 = Named(new QCheckBox(QStringLiteral("Include Jobs")), QStringLiteral("Check3"));
  Frame5 = ListFrame(Named(new QGroupBox(QStringLiteral("Types to Include")), QStringLiteral("Frame5")), List2[3], Command2[3]);
  Frame4 = ListFrame(Named(new QGroupBox(QStringLiteral("Names to Include")), QStringLiteral("Frame4")), fpList1, Command2[2]);
  p.frames->addWidget(Frame5);
  p.frames->addWidget(Frame4, 2);
  auto* boxes = new QHBoxLayout;
  boxes->addStretch();
  boxes->addWidget(Check3);
  static_cast<QVBoxLayout*>(p.page->layout())->addLayout(boxes);
  return p.page;
}

QWidget* uxReportSelect::BuildItemsTab() {
  auto p = FilterPage();
  // The numbers fall as the rows go down, the reverse of Accounts and Names: All is 8 here and
  // Filter by Name is 6. Code that goes from an Option2 index to a filter mode has to allow for
  // this.
  const struct {
    int index;
    const char* caption;
  } options[] = {{8, "All"}, {7, "Filter by Type"}, {6, "Filter by Name"}};
  for (const auto& o : options)
    p.options->addWidget(Option2[o.index] = Named(new QRadioButton(o.caption), Indexed("Option2", o.index)));
  List2[5] = ListBox(5, false);
  fpList2 = GridList("fpList2", "Type");
  for (int i : {4, 5}) Command2[i] = Named(new QPushButton(QStringLiteral("Clear Selections")), Indexed("Command2", i));
  Check4[0] = Named(new QCheckBox(QStringLiteral("Include Sub Items")), Indexed("Check4", 0));
  Frame8[0] = ListFrame(Named(new QGroupBox(QStringLiteral("Types to Include")), Indexed("Frame8", 0)), List2[5], Command2[5]);
  Frame7[0] = ListFrame(Named(new QGroupBox(QStringLiteral("Items to Include")), Indexed("Frame7", 0)), fpList2, Command2[4]);
  p.frames->addWidget(Frame8[0]);
  p.frames->addWidget(Frame7[0], 2);
  auto* boxes = new QHBoxLayout;
  boxes->addStretch();
  boxes->addWidget(Check4[0]);
  static_cast<QVBoxLayout*>(p.page->layout())->addLayout(boxes);
  return p.page;
}

// Classes have no types, so there is only one frame, and ReadChoices passes a null type list for
// this tab. The check box goes into the frame's button row through ListFrame's last argument.
QWidget* uxReportSelect::BuildClassesTab() {
  auto p = FilterPage();
  p.options->addWidget(Option2[13] = Named(new QRadioButton(QStringLiteral("All")), Indexed("Option2", 13)));
  p.options->addWidget(Option2[15] = Named(new QRadioButton(QStringLiteral("Filter by Name")), Indexed("Option2", 15)));
  List2[9] = ListBox(9, true);
  Command2[9] = Named(new QPushButton(QStringLiteral("Clear Selections")), Indexed("Command2", 9));
  Check4[1] = Named(new QCheckBox(QStringLiteral("Include Sub Classes")), Indexed("Check4", 1));
  Frame7[1] = ListFrame(Named(new QGroupBox(QStringLiteral("Classes to Include")), Indexed("Frame7", 1)), List2[9],
                        Command2[9], Check4[1]);
  p.frames->addWidget(Frame7[1]);
  return p.page;
}

// The list here holds types and no names, so ReadChoices reads this tab apart from the other
// filters, from Option2[10] and List2[6], and needs no keys for it.
QWidget* uxReportSelect::BuildTransactionsTab() {
  auto p = FilterPage();
  p.options->addWidget(Option2[9] = Named(new QRadioButton(QStringLiteral("All")), Indexed("Option2", 9)));
  p.options->addWidget(Option2[10] = Named(new QRadioButton(QStringLiteral("Filter by Type")), Indexed("Option2", 10)));
  List2[6] = ListBox(6, true);
  Command2[6] = Named(new QPushButton(QStringLiteral("Clear Selections")), Indexed("Command2", 6));
  Frame9 = ListFrame(Named(new QGroupBox(QStringLiteral("Types to Include")), QStringLiteral("Frame9")), List2[6], Command2[6]);
  p.frames->addWidget(Frame9);
  Frame10 = Named(new QGroupBox(QStringLiteral("Posting Status Filter")), QStringLiteral("Frame10"));
  auto* f10 = new QVBoxLayout(Frame10);
  uxEnumCombo2 = EnumCombo(Pavimo60::voeReportPostingStatusFilter, "uxEnumCombo2");
  uxEnumCombo2->setMinimumWidth(controlhost::TwipsToPixelsX(2000, this));
  f10->addWidget(uxEnumCombo2);
  f10->addStretch();
  p.frames->addWidget(Frame10);
  return p.page;
}

QWidget* uxReportSelect::BuildRowsColsTab() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  frameRowCol[3] = Named(new QGroupBox(QStringLiteral("Select Columns to Include")), Indexed("frameRowCol", 3));
  auto* f3 = new QVBoxLayout(frameRowCol[3]);
  // These two belong to frameRowCol[3] rather than to the page, which makes them a group of their
  // own. The default has the higher number, 12, and is the one BuildControls checks.
  f3->addWidget(Option2[12] = Named(new QRadioButton(QStringLiteral("Default")), Indexed("Option2", 12)));
  f3->addWidget(Option2[11] = Named(new QRadioButton(QStringLiteral("Selected")), Indexed("Option2", 11)));
  grid->addWidget(frameRowCol[3], 0, 0);
  List2[7] = ListBox(7, true);
  Command2[7] = Named(new QPushButton(QStringLiteral("Clear Selections")), Indexed("Command2", 7));
  frameRowCol[0] = ListFrame(Named(new QGroupBox(QStringLiteral("Columns to Include")), Indexed("frameRowCol", 0)),
                             List2[7], Command2[7]);
  grid->addWidget(frameRowCol[0], 1, 0, 2, 1);

  frameRowCol[1] = Named(new QGroupBox(QStringLiteral("Columns")), Indexed("frameRowCol", 1));
  auto* f1 = new QGridLayout(frameRowCol[1]);
  f1->addWidget(new QLabel(QStringLiteral("Summarize Columns By:")), 0, 0);
  Combo3 = Named(new QComboBox, QStringLiteral("Combo3"));
  f1->addWidget(Combo3, 0, 1);
  f1->addWidget(new QLabel(QStringLiteral("Columns to Include")), 1, 0);
  Combo5 = Named(new QComboBox, QStringLiteral("Combo5"));
  f1->addWidget(Combo5, 1, 1);
  Check5 = Named(new QCheckBox(QStringLiteral("Include Sub Columns")), QStringLiteral("Check5"));
  f1->addWidget(Check5, 2, 0, 1, 2);
  grid->addWidget(frameRowCol[1], 0, 1);

  // "Rows" holds one of its two frames at a time: "Rows to Include" moves up
  // into the place of a hidden "Summarize Rows By".
  frameRowCol[2] = Named(new QGroupBox(QStringLiteral("Rows")), Indexed("frameRowCol", 2));
  // In twips, the upper frame runs from 240 to 1140 and the lower from 1320 to 2220, so both fit
  // into the fixed height of 2300 set below. A change to the 900 has to keep these sums in step.
  const int inner = controlhost::TwipsToPixelsY(900, this);
  const int width = controlhost::TwipsToPixelsX(4200, this);
  frameRowCol[2]->setFixedWidth(width + controlhost::TwipsToPixelsX(240, this));
  // Both inner frames are created with frameRowCol[2] as their parent and placed by setGeometry,
  // not by a layout, since a layout would set their positions again and undo a move.
  frameRowCol[5] = Named(new QGroupBox(frameRowCol[2]), Indexed("frameRowCol", 5));
  auto* f5 = new QHBoxLayout(frameRowCol[5]);
  f5->addWidget(Label2_0 = Named(new QLabel(QStringLiteral("Summarize Rows By:")), Indexed("Label2", 0)));
  f5->addWidget(Combo2 = Named(new QComboBox, QStringLiteral("Combo2")));
  frameRowCol[5]->setGeometry(controlhost::TwipsToPixelsX(120, this), controlhost::TwipsToPixelsY(240, this), width, inner);
  frameRowCol[4] = Named(new QGroupBox(QStringLiteral("Rows to Include"), frameRowCol[2]), Indexed("frameRowCol", 4));
  auto* f4 = new QHBoxLayout(frameRowCol[4]);
  f4->addWidget(Combo4 = Named(new QComboBox, QStringLiteral("Combo4")));
  frameRowCol[4]->setGeometry(controlhost::TwipsToPixelsX(120, this), controlhost::TwipsToPixelsY(1320, this), width, inner);
  frameRowCol[2]->setFixedHeight(controlhost::TwipsToPixelsY(2300, this));
  grid->addWidget(frameRowCol[2], 1, 1);
  // Both boxes are read by index, and SetDefaultAllRows relies on "All" being index 3, so a change
  // in the order of these entries has to be followed there.
  for (auto* c : {Combo4, Combo5})
    c->addItems({QStringLiteral("Default"), QStringLiteral("Active Only"), QStringLiteral("Non Zero"), QStringLiteral("All")});
  return page;
}

void uxReportSelect::Connect() {
  // Wraps a handler so that it runs inside controlhost::Guarded. The handler is copied into the
  // returned closure because that outlives this call; a reference to f would dangle by the time
  // the signal comes.
  auto guarded = [this](std::function<void()> f) { return [this, f] { controlhost::Guarded(this, f); }; };
  connect(SSTab1, &QTabWidget::currentChanged, this, [this](int tab) { controlhost::Guarded(this, [&] { FillTab(tab); }); });
  connect(Combo1, &QComboBox::currentIndexChanged, this, guarded([this] { Combo1_Click(); }));
  // textEdited is sent for what the user types and not for text put in with setText, so writing a
  // completion into the box that way does not call Combo1_Change again.
  connect(Combo1->lineEdit(), &QLineEdit::textEdited, this,
          [this](const QString& t) { controlhost::Guarded(this, [&] { Combo1_Change(t); }); });
  Combo1->lineEdit()->installEventFilter(this);
  // The list's click: the chosen row changed (the selection follows the
  // current row only after Qt's current-row signal).
  connect(List1, &QListWidget::itemSelectionChanged, this, guarded([this] { List1_Click(); }));
  connect(cmdDelete, &QPushButton::clicked, this, guarded([this] { cmdDelete_Click(); }));
  for (int i = 0; i < 4; ++i) connect(Command1[i], &QPushButton::clicked, this, guarded([this, i] { Command1_Click(i); }));
  // The buttons are numbered up to 9, but no tab makes number 8, so the test skips what is not
  // there. It counts on the unfilled entries of the array being null.
  for (int i = 0; i < 10; ++i)
    if (Command2[i]) connect(Command2[i], &QPushButton::clicked, this, guarded([this, i] { Command2_Click(i); }));
  // The signal is clicked and not toggled: choosing an option also switches its neighbour off, and
  // toggled would report both. A setChecked from code does not reach Option2_Click either. No tab
  // makes number 14, which the null test skips.
  for (int i = 0; i < 16; ++i)
    if (Option2[i]) connect(Option2[i], &QRadioButton::clicked, this, guarded([this, i] { Option2_Click(i); }));
  // Ties a check box to a condition tested at the moment it is turned on. The count comes as a
  // function, not a number, because the selection changes after this wiring; turning the box off
  // is not checked.
  auto refuse = [this](QCheckBox* box, std::function<int()> count, const char* message) {
    connect(box, &QCheckBox::toggled, this, [this, box, count, message](bool on) {
      if (on) controlhost::Guarded(this, [&] { SubRecordsChecked(box, count(), message); });
    });
  };
  refuse(Check1, [this] { return SelCount(List2[1]); }, "Sub accounts can only be included for a single account selection.");
  refuse(Check3, [this] { return SelCount(fpList1); }, "Jobs can only be included for a single customer selection.");
  refuse(Check4[1], [this] { return SelCount(List2[9]); }, "Sub Classes can only be included for a single Class selection.");
  refuse(Check4[0], [this] { return SelCount(fpList2); }, "Sub items can only be included for a single item selection.");
  // A second selected row turns off the box that includes sub-records.
  auto keep = [this](QWidget* list, QCheckBox* box) {
    // Switching the box off sends toggled(false), which the handler from refuse ignores, so no
    // message comes of it. One selected row, or none, leaves the box as it is.
    return [this, list, box] {
      if (box->isChecked() && SelCount(list) > 1) box->setChecked(false);
    };
  };
  connect(fpList1, &QTreeWidget::itemSelectionChanged, this, keep(fpList1, Check3));
  connect(fpList2, &QTreeWidget::itemSelectionChanged, this, keep(fpList2, Check4[0]));
  connect(List2[1], &QListWidget::itemSelectionChanged, this, keep(List2[1], Check1));
  // SelChange is the combo's own event and not a Qt signal, so Qt does not manage this connection;
  // what Connect returns is kept in events_ instead.
  events_.push_back(uxEnumCombo1->SelChange.Connect([this](std::int32_t& value, std::string&) {
    controlhost::Guarded(this, [&] { DateRangeChanged(value); });
  }));
}

bool uxReportSelect::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Combo1->lineEdit() && event->type() == QEvent::KeyPress) {
    auto key = static_cast<QKeyEvent*>(event)->key();
    // Only a mark is left here; the event still goes to the base class below like any other. The
    // type is tested before the cast, which is valid for key events alone.
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) skipAutoComplete_ = true;
  }
  return controlhost::UserControl::eventFilter(watched, event);
}

// ---- Properties and Init ---------------------------------------------------

void uxReportSelect::InitProperties() { getReportOnOK_ = true; }

// The default of true has to match the ones in InitProperties and WriteProperties: a bag that
// lacks the property must give the value a new picker starts with.
void uxReportSelect::ReadProperties(const controlhost::PropertyBag& bag) {
  getReportOnOK_ = bag.ReadProperty("GetReportOnOK", true).toBool();
}

void uxReportSelect::WriteProperties(controlhost::PropertyBag& bag) const {
  bag.WriteProperty("GetReportOnOK", getReportOnOK_, true);
}

void uxReportSelect::SetGetReportOnOK(bool v) {
  getReportOnOK_ = v;
  NotifyPropertyChanged("GetReportOnOK");
}

void uxReportSelect::SetDefaultAllRows(bool v) {
  // Turning this on picks "All" in Combo4 at once. Turning it off clears only the flag and leaves
  // the combo where it stands.
  defaultAllRows_ = v;
  if (v) Combo4->setCurrentIndex(3);
}

// ---- Reading the controls --------------------------------------------------

std::vector<std::string> uxReportSelect::SelectedTexts(QListWidget* list) const {
  std::vector<std::string> out;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->isSelected()) out.push_back(S(list->item(i)->text()));
  return out;
}

// Turns selected rows into the keys behind them: row i stands for keys[i]. With keys A, B, C and
// rows 0 and 2 selected, the result is A, C. A row past the end of keys is skipped.
std::vector<std::string> uxReportSelect::SelectedKeys(QWidget* list, const std::vector<std::string>& keys) const {
  std::vector<std::string> out;
  auto* tree = qobject_cast<QTreeWidget*>(list);
  auto* box = qobject_cast<QListWidget*>(list);
  // The widget passed in must be a tree or a list widget, as box is used without a test whenever
  // tree is null.
  const int count = tree ? tree->topLevelItemCount() : box->count();
  for (int i = 0; i < count && std::size_t(i) < keys.size(); ++i)
    if (tree ? tree->topLevelItem(i)->isSelected() : box->item(i)->isSelected()) out.push_back(keys[std::size_t(i)]);
  return out;
}

// Copies the state of the form into a plain value and changes no control. Settings are copied even
// where their frame is hidden or their list disabled; the filter modes and the Shown flags go
// along so that the receiver can tell which of them apply.
PickerChoices uxReportSelect::ReadChoices() const {
  PickerChoices c;
  c.baseReportName = baseReportName_;
  c.fiscalYearText = S(cboFiscalYear->currentText());
  c.budgetCriterion = uxBudgetEnum[0]->EnumValue();
  c.budgetColumnsBy = uxBudgetEnum[1]->EnumValue();
  c.budgetRowsBy = uxBudgetEnum[2]->EnumValue();
  auto filter = [this](int tab, QListWidget* types, QWidget* names, const std::vector<std::string>& keys, QCheckBox* box) {
    FilterChoice f;
    f.mode = ModeOf(tab);
    if (types) f.typeRows = SelectedTexts(types);
    f.names = SelectedKeys(names, keys);
    f.withChildren = box->isChecked();
    return f;
  };
  c.accounts = filter(kTabAccounts, List2[0], List2[1], accountNames_, Check1);
  c.names = filter(kTabNames, List2[3], fpList1, entityNames_, Check3);
  c.items = filter(kTabItems, List2[5], fpList2, itemNames_, Check4[0]);
  c.classes = filter(kTabClasses, nullptr, List2[9], classNames_, Check4[1]);
  c.txnByType = Option2[10]->isChecked();
  c.txnTypeRows = SelectedTexts(List2[6]);
  c.columnsSelected = Option2[11]->isChecked();
  c.columnRows = SelectedTexts(List2[7]);
  c.dateMacro = uxEnumCombo1->EnumValue();
  c.fromDate = uxDate1[0]->Value();
  c.toDate = uxDate1[1]->Value();
  // isHidden is true only for a frame that was itself hidden. isVisible would also be false for
  // one on a page that is not in front, and its setting would be lost.
  c.openBalanceShown = !Frame1->isHidden();
  c.openBalanceAtReportEnd = Option1[1]->isChecked();
  c.inUseShown = !Check2->isHidden();
  c.inUseOnly = Check2->isChecked();
  c.calendarShown = !frameCalendar->isHidden();
  c.calendarIndex = Combo6->currentIndex();
  c.basisText = S(Combo7->currentText());
  c.detailLevel = uxEnumCombo3->EnumValue();
  c.postingStatus = uxEnumCombo2->EnumValue();
  c.rowsToIncludeShown = !frameRowCol[4]->isHidden();
  c.rowsToInclude = Combo4->currentIndex();
  c.columnsFrameShown = !frameRowCol[1]->isHidden();
  c.columnsToInclude = Combo5->currentIndex();
  c.summarizeColumnsBy = Combo3->currentIndex();
  c.includeSubColumns = Check5->isChecked();
  c.summarizeRowsShown = !frameRowCol[5]->isHidden();
  c.summarizeRowsBy = Combo2->currentIndex();
  // This comes from the session's connection and not from the form, so QBConnection must have one
  // to give by the time the choices are read.
  c.qbxmlVersion = PavimoGlobals::QBConnection()->qbxmlVersion();
  return c;
}

}  // namespace Fennick6
