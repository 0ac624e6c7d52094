#pragma once
// The names the browser's windows pass each other, declared once: the
// database a window shows, a catalogue row, a pane's connection, and the
// windows themselves.
namespace Corvalt {
class CvConfig;
class CvDatabase;
}  // namespace Corvalt
namespace PavimoDB60 {
class QBTable;
class QBTables;
}  // namespace PavimoDB60
namespace platform::ado {
class Connection;
}

namespace cvbrowser::forms {
class DataGrid;
class frmBrowse;
class frmDetail;
class frmMain;
class frmOpen;
class frmTable;
class frmTxns;
}  // namespace cvbrowser::forms
