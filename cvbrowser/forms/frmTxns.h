#pragma once
// The transactions pane of a customer or vendor: the user picks a
// transaction type, the pane shows that type's transactions of the selected
// customer or vendor. A new entity table offers its own types and none is
// picked until the user picks one.
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "cvbrowser/forms/BrowserTypes.h"

class QComboBox;
class QLabel;

namespace cvbrowser::forms {

class frmTxns : public QWidget {
  Q_OBJECT
 public:
  explicit frmTxns(QWidget* parent = nullptr);
  ~frmTxns() override;

  void Initialize(const Corvalt::CvDatabase& db, std::shared_ptr<PavimoDB60::QBTable> table, frmBrowse* owner,
                  const std::string& listId);
  void SetEntity(const std::string& listId);
  void SelectID(const std::string& id);
  // Picks the type at `index` of the list (0 first), as the user does.
  void PickType(int index);

  QComboBox* Types() const { return Combo1; }
  DataGrid* Grid() const { return grid_; }
  const std::string& EntityListID() const { return listId_; }

 private:
  void Load();
  void ShowShortcuts(int col, int row);

  QLabel* Label1 = nullptr;
  QComboBox* Combo1 = nullptr;
  DataGrid* grid_ = nullptr;
  std::int32_t dbType_ = 0;
  frmBrowse* owner_ = nullptr;
  std::shared_ptr<platform::ado::Connection> conn_;
  std::shared_ptr<PavimoDB60::QBTable> entity_;
  std::string listId_;
  std::vector<std::shared_ptr<PavimoDB60::QBTable>> types_;
  std::shared_ptr<PavimoDB60::QBTable> selected_;
};

}  // namespace cvbrowser::forms
