#pragma once
// The columns of a list or grid that shows data are as wide as Qt measures
// their cells (the view's size hint for the column: each text in the
// view's font with the style's margins, the check box and the grid line),
// so that no cell cuts its text, whatever the font.
#include <functional>

class QAbstractItemView;
class QString;

namespace controlhost {

// The width a cell of `view` takes to show `text` whole in the view's font
// (with room for a check box when `checkBox`): the style's measure of such
// an item, its margins included, and the grid line of a table that draws
// one. For texts a column will show later.
int CellWidthFor(const QAbstractItemView* view, const QString& text, bool checkBox = false);

struct CellColumnRule {
  // A width the column keeps at the least (0: none), for texts that come
  // later, so the grid does not widen as they come.
  std::function<int(int column)> least = {};
  // The widest a column grows by its cells, in average characters of the
  // view's font (0: no bound); a longer text, such as a memo, is cut there
  // and the person widens the column.
  int mostCharacters = 0;
  // When set, the view is kept at least this wide and as wide as its
  // columns need (with its frame and a vertical scroll bar), so that
  // nothing scrolls sideways.
  std::function<int()> minimumWidth = {};
};

// Keeps each column of the view's header (a table's or a tree's; not one
// Qt sizes itself) as wide as its title and its cells need (the rows in view
// and, around them, up to the header's resize precision: a thousand rows),
// now and whenever the model's rows or data change or the rows scroll.
// A new set of columns is sized afresh; after that a column only widens, so
// a width the person gave it stays while it holds the cells; another font
// sizes them afresh. A column the header stretches (its last, or one of the
// Stretch mode) keeps taking the room the others leave, but never less than
// its cells need (the view scrolls sideways then). The view keeps the model
// it has when this is called: the fitter hears that model's changes.
void FitColumnsToCells(QAbstractItemView* view, CellColumnRule rule = {});
// Sizes the columns at once (after a load the caller measures), where the
// fit would otherwise wait for the event loop.
void FitColumnsNow(QAbstractItemView* view);

}  // namespace controlhost
