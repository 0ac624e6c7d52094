#pragma once
// The child-tables pane: up to four tabs, one per child table of the
// selected table in catalogue order, each with the rows whose IDKEY is the
// selected record's identifier and their count in the tab's caption.
#include <QWidget>
#include <array>
#include <memory>
#include <string>

#include "cvbrowser/forms/BrowserTypes.h"

class QLabel;
class QTabWidget;

namespace cvbrowser::forms {

class frmDetail : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTabs = 4;
  explicit frmDetail(QWidget* parent = nullptr);
  ~frmDetail() override;

  // The rows of each child table of `parent` that belong to `id`; an empty
  // identifier only sets the relationship labels.
  void SetChildTables(frmBrowse* browse, const Corvalt::CvDatabase& db, std::shared_ptr<PavimoDB60::QBTable> parent,
                      const std::string& id);

  QTabWidget* Tabs() const { return SSTab1; }
  DataGrid* Grid(int tab) const { return grids_[std::size_t(tab)]; }
  QLabel* Relationship(int tab) const { return labels_[std::size_t(tab)]; }

 private:
  void ShowShortcuts(int tab, int col, int row);

  QTabWidget* SSTab1 = nullptr;
  std::array<DataGrid*, kTabs> grids_{};
  std::array<QLabel*, kTabs> labels_{};
  frmBrowse* browse_ = nullptr;
  std::shared_ptr<PavimoDB60::QBTable> parent_;
  std::int32_t dbType_ = 0;
  std::shared_ptr<platform::ado::Connection> conn_;
};

}  // namespace cvbrowser::forms
