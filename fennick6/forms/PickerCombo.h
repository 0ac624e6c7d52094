#pragma once
// The drop-down of the list pickers: an editable combo whose list is a
// table of several columns (a width of 0 hides one; column 0 holds the
// entry's key). Rows are appended as TAB-separated texts. It searches its
// cells, keeps whether its list is dropped down, and gives the edit text
// with its selection in characters.
#include <cstdint>
#include <string>
#include <vector>

#include <QComboBox>

class QStandardItemModel;
class QTableView;

namespace Fennick6 {

class PickerCombo : public QComboBox {
  Q_OBJECT
 public:
  explicit PickerCombo(QWidget* parent = nullptr);

  // Column widths in twips (0 hides a column); the list at least `listWidth`.
  void SetColumns(const std::vector<std::int32_t>& widths, std::int32_t listWidth);
  std::int32_t ColumnCount() const;
  void ClearRows();
  void AddRow(const std::string& tabText);
  std::int32_t RowCount() const;
  std::string Cell(std::int32_t column, std::int32_t row) const;
  // The first row from `startRow` (the top for -1) whose cell in `column`
  // begins with `text`, letter case ignored; -1 when none.
  std::int32_t SearchRow(const std::string& text, std::int32_t column, std::int32_t startRow) const;

  std::int32_t ListIndex() const { return currentIndex(); }
  void SetListIndex(std::int32_t row);
  std::string Text() const;
  void SetText(const std::string& text);
  std::int32_t SelStart() const;
  std::int32_t SelLength() const;
  void SetSelection(std::int32_t start, std::int32_t length);
  bool DroppedDown() const { return dropped_; }

  void showPopup() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hidePopup() override;

 signals:
  void DroppedDownChanged(bool down);

 private:
  QStandardItemModel* model_;
  QTableView* table_;
  std::vector<int> designed_;  // the columns' widths as the picker gives them (pixels)
  int listWidth_ = 0;
  bool dropped_ = false;
};

}  // namespace Fennick6
