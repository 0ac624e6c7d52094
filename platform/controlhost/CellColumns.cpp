#include "platform/controlhost/CellColumns.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

namespace controlhost {
namespace {

QHeaderView* HeaderOf(QAbstractItemView* view) {
  if (auto* t = qobject_cast<QTableView*>(view)) return t->horizontalHeader();
  if (auto* t = qobject_cast<QTreeView*>(view)) return t->header();
  return nullptr;
}

// Lives as a child of its view and refits it. Changes come in bursts (a
// load sets each cell): they are gathered and fitted once, when the event
// loop next runs.
class CellColumnFitter : public QObject {
 public:
  CellColumnFitter(QAbstractItemView* view, CellColumnRule rule)
      : QObject(view), view_(view), watchedView_(view), watchedViewport_(view->viewport()), rule_(std::move(rule)) {
    setObjectName(QStringLiteral("kelvaroCellColumnFitter"));
    // A stretched column (the last, or one Qt stretches) takes the room the
    // others leave, as Qt's stretch gives it, but never less than its cells
    // need: the view then scrolls sideways rather than cut them.
    if (QHeaderView* header = HeaderOf(view)) {
      if (header->stretchLastSection()) {
        fillLast_ = true;
        header->setStretchLastSection(false);
      } else {
        for (int c = 0; c < header->count() && fill_ < 0; ++c)
          if (header->sectionResizeMode(c) == QHeaderView::Stretch) {
            fill_ = c;
            header->setSectionResizeMode(c, QHeaderView::Interactive);
          }
      }
    }
    view->viewport()->installEventFilter(this);
    view->installEventFilter(this);
    later_.setSingleShot(true);
    later_.setInterval(0);
    connect(&later_, &QTimer::timeout, this, [this] { Fit(); });
    QAbstractItemModel* m = view->model();
    auto soon = [this] { later_.start(); };
    auto afresh = [this] {
      afresh_ = true;
      later_.start();
    };
    connect(m, &QAbstractItemModel::modelReset, this, afresh);
    connect(m, &QAbstractItemModel::columnsInserted, this, afresh);
    connect(m, &QAbstractItemModel::rowsInserted, this, soon);
    connect(m, &QAbstractItemModel::dataChanged, this, soon);
    connect(m, &QAbstractItemModel::layoutChanged, this, soon);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, soon);
    if (auto* tree = qobject_cast<QTreeView*>(view)) connect(tree, &QTreeView::expanded, this, soon);
  }

  void Fit() {
    later_.stop();
    QHeaderView* header = HeaderOf(view_);
    if (!header) return;
    const int count = header->count();
    int fill = fill_;
    if (fillLast_) {
      fill = count - 1;
      while (fill >= 0 && header->isSectionHidden(fill)) --fill;
    }
    auto cells = [&](int c) {
      int w = view_->sizeHintForColumn(c);
      if (rule_.mostCharacters > 0) w = std::min(w, rule_.mostCharacters * view_->fontMetrics().averageCharWidth());
      return std::max({w, header->sectionSizeHint(c), rule_.least ? rule_.least(c) : 0});
    };
    int others = 0;
    for (int c = 0; c < count; ++c) {
      if (header->isSectionHidden(c) || c == fill) continue;
      if (header->sectionResizeMode(c) == QHeaderView::Interactive) {
        const int want = cells(c);
        if (afresh_ ? want != header->sectionSize(c) : want > header->sectionSize(c)) header->resizeSection(c, want);
      }
      others += header->sectionSize(c);
    }
    const bool filling = fill >= 0 && fill < count && !header->isSectionHidden(fill);
    const int fillCells = filling ? cells(fill) : 0;
    if (rule_.minimumWidth) {
      const int scrollBar = view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_);
      view_->setMinimumWidth(std::max(rule_.minimumWidth(), others + fillCells + scrollBar + 2 * view_->frameWidth()));
    }
    if (filling) header->resizeSection(fill, std::max(fillCells, view_->viewport()->width() - others));
    afresh_ = false;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A new size is fitted at once: it comes alone, and is painted next.
    if (watched == watchedViewport_ && event->type() == QEvent::Resize) Fit();
    // Another font or style: every cell measures anew.
    if (watched == watchedView_ && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) {
      afresh_ = true;
      later_.start();
    }
    return false;
  }

 private:
  QAbstractItemView* view_;
  // What the filter watches, compared as plain objects: the view's own
  // destructor still sends it events (its focus leaving) once the view's
  // item-view and scroll-area parts are gone, when calling into them is
  // undefined.
  const QObject* watchedView_;
  const QObject* watchedViewport_;
  CellColumnRule rule_;
  QTimer later_;
  bool afresh_ = true;
  bool fillLast_ = false;  // the last shown column fills the rest
  int fill_ = -1;          // else this one does (-1 none)
};

}  // namespace

int CellWidthFor(const QAbstractItemView* view, const QString& text, bool checkBox) {
  QStyleOptionViewItem o;
  o.initFrom(view);
  o.font = view->font();
  o.fontMetrics = view->fontMetrics();
  o.text = text;
  o.features = QStyleOptionViewItem::HasDisplay;
  if (checkBox) o.features |= QStyleOptionViewItem::HasCheckIndicator;
  o.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  o.decorationPosition = QStyleOptionViewItem::Left;
  o.widget = view;
  int width = view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &o, QSize(), view).width();
  if (auto* t = qobject_cast<const QTableView*>(view); t && t->showGrid()) ++width;
  return width;
}

void FitColumnsToCells(QAbstractItemView* view, CellColumnRule rule) {
  if (!view->model()) return;
  (new CellColumnFitter(view, std::move(rule)))->Fit();
}

void FitColumnsNow(QAbstractItemView* view) {
  for (QObject* child : view->children())
    if (child->objectName() == QStringLiteral("kelvaroCellColumnFitter")) static_cast<CellColumnFitter*>(child)->Fit();
}

}  // namespace controlhost
