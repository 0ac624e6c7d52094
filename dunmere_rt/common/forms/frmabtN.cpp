/*
 * Builds and manages the single modeless About box. ShowAbout either brings the existing box
 * forward or creates one, and a guarded pointer held in OpenBox turns null when Qt deletes the
 * closed box, so the next call starts afresh. The constructor lays out the labels, reads the
 * maker's contact details from the settings with built-in fallbacks, and fills in the version
 * texts. Clicks on the links lead to the web page opener or the mail program, while clicks on the
 * picture, the notice, the "Email:" caption or bare background close the box.
 */
#include "dunmere_rt/common/forms/frmabtN.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include "PavimoDB60/PvDatabase.h"
#include "Pavimo60/session/QBConnection.h"
#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/forms/ClickableLabel.h"
#include "dunmere_rt/common/forms/FormKit.h"
#include "dunmere_rt/common/modGeneralInfo.h"
#include "dunmere_rt/common/modMistrel.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/runtime/Text.h"
#ifdef DUNMERE_WITH_HALVERD
#include "halverd/ExecuteBkgrd.h"
#endif

namespace dunmere_rt {

using forms::Q;

namespace {

// The one open box (a window, not a path or a setting: it goes null when the
// box is closed and deleted).
QPointer<frmabtN>& OpenBox() {
  // The static pointer is shared by ShowAbout and Instance. It does not own the box; it only
  // follows its lifetime.
  static QPointer<frmabtN> box;
  return box;
}

std::string Setting(std::string_view name, std::string_view fallback) {
  // Trimming comes first, so a setting made of blanks counts as unset and gives the fallback.
  std::string v = std::string(platform::Trim(modRegistry::GetSetting(name)));
  return v.empty() ? std::string(fallback) : v;
}

forms::ClickableLabel* Clickable(QWidget* owner, const char* name, const QString& text) {
  auto* l = new forms::ClickableLabel(text, owner);
  l->setObjectName(name);
  return l;
}
QLabel* Plain(QWidget* owner, const char* name, const QString& text) {
  auto* l = new QLabel(text, owner);
  l->setObjectName(name);
  return l;
}

}  // namespace

std::string frmabtN::WebSite() { return Setting("MakerWebSite", "https://www.kelvaro.com"); }
std::string frmabtN::Forum() { return Setting("MakerForum", "https://forum.kelvaro.com"); }
std::string frmabtN::SupportEmail() { return Setting("MakerSupportEmail", "support@kelvaro.com"); }
std::string frmabtN::MakerNotice() {
  return Setting("MakerNotice", "Dunmere Real Time is a product of Kelvaro.");
}

// Callers get a plain pointer that does not follow the box's lifetime, so it should not be kept
// after the box may have closed.
frmabtN* frmabtN::Instance() { return OpenBox().data(); }

void frmabtN::ShowAbout(QWidget* parent) {
  // Building the box reads settings and library versions, so the whole body is guarded: a failure
  // is shown over the parent and does not leave the calling slot.
  forms::Guarded(parent, [&] {
    QPointer<frmabtN>& box = OpenBox();
    if (!box) {
      box = new frmabtN(parent);
      // Closing must delete the box, not just hide it; that deletion is what resets the shared
      // pointer.
      box->setAttribute(Qt::WA_DeleteOnClose);
    }
    box->show();
    // show() alone does not lift a box that is already open behind other windows, so it is also
    // raised and activated.
    box->raise();
    box->activateWindow();
  });
}

frmabtN::frmabtN(QWidget* parent) : QDialog(parent) {
  setObjectName("frmabtN");
  auto& g = G();
  setWindowTitle(Q("About " + g.gAppTitle));
  // The box is shown with show(), and the program's other windows stay usable beside it.
  setModal(false);

  Picture1 = Clickable(this, "Picture1", {});
  Picture1->setPixmap(controlhost::ProductPicture(64));
  Picture2 = Plain(this, "Picture2", {});
  Picture2->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(32, 32));
  lblVersion = Plain(this, "lblVersion", {});
  QFont title = lblVersion->font();
  title.setBold(true);
  // The title is sized relative to the label's own font: at 9 points it becomes 12.
  title.setPointSize(title.pointSize() + 3);
  lblVersion->setFont(title);
  lblPavimoVer = Plain(this, "lblPavimoVer", {});
  lblPavimoDBVer = Plain(this, "lblPavimoDBVer", {});
  lblquorlen = Plain(this, "lblquorlen", {});
  Label3_0 = Clickable(this, "Label3_0",
                       QStringLiteral("Warning: this computer program is protected by copyright law and international "
                                      "treaties. Unauthorized reproduction or distribution of this program, or any "
                                      "portion of it, may result in severe civil and criminal penalties, and will be "
                                      "prosecuted to the maximum extent possible under the law."));
  Label3_0->setWordWrap(true);
  Label3_1 = Clickable(this, "Label3_1", QStringLiteral("Email:"));
  Label7 = Plain(this, "Label7", QStringLiteral("Web:"));
  Label5 = Plain(this, "Label5", QStringLiteral("Forum:"));
  Label8 = Clickable(this, "Label8", Q(WebSite()));
  Label1 = Clickable(this, "Label1", Q(Forum()));
  lblemail = Clickable(this, "lblemail", Q(SupportEmail()));
  // Only these three open something, so only they look like links; the other clickable labels
  // close the box.
  for (auto* link : {Label8, Label1, lblemail}) link->ShowAsLink();
  Label2 = Plain(this, "Label2", Q(MakerNotice()));
  Label2->setWordWrap(true);

  // These three go straight to close(), which also deletes a box made by ShowAbout.
  connect(Picture1, &forms::ClickableLabel::clicked, this, &QWidget::close);
  connect(Label3_0, &forms::ClickableLabel::clicked, this, &QWidget::close);
  connect(Label3_1, &forms::ClickableLabel::clicked, this, &QWidget::close);
  connect(Label8, &forms::ClickableLabel::clicked, this, &frmabtN::Label8_Click);
  connect(Label1, &forms::ClickableLabel::clicked, this, &frmabtN::Label1_Click);
  connect(lblemail, &forms::ClickableLabel::clicked, this, &frmabtN::lblemail_Click);

  auto* versions = new QVBoxLayout;
  versions->addWidget(lblVersion);
  versions->addWidget(lblPavimoVer);
  versions->addWidget(lblPavimoDBVer);
  versions->addWidget(lblquorlen);
  auto* banner = new QHBoxLayout;
  banner->addWidget(Picture1, 0, Qt::AlignTop);
  banner->addLayout(versions, 1);
  banner->addWidget(Picture2, 0, Qt::AlignTop);
  auto* contact = new QGridLayout;
  contact->addWidget(Label7, 0, 0);
  contact->addWidget(Label8, 0, 1);
  contact->addWidget(Label5, 1, 0);
  contact->addWidget(Label1, 1, 1);
  contact->addWidget(Label3_1, 2, 0);
  contact->addWidget(lblemail, 2, 1);
  contact->setColumnStretch(1, 1);
  auto* all = new QVBoxLayout(this);
  all->addLayout(banner);
  all->addSpacing(8);
  all->addWidget(Label2);
  all->addLayout(contact);
  all->addSpacing(8);
  all->addWidget(Label3_0);
  setMinimumWidth(460);

  // Load: the title with the program's version, then the libraries'.
  lblVersion->setText(Q(g.gAppTitle + " " + modMistrel::VersionText()));
  // Needs the three version labels to exist already, as it writes to them without a check.
  PAVIMOVERSION();

  forms::BoldButtonsWhileFocused(this);
}

void frmabtN::PAVIMOVERSION() {
  lblPavimoVer->setText(Q("Pavimo Version: " + Pavimo60::QBConnection::version()));
  lblPavimoDBVer->setText(Q("PavimoDB Version: " + PavimoDB60::PvDatabase::Version()));
#ifdef DUNMERE_WITH_HALVERD
  // The background processor is an optional part of the build, and its version can be asked for
  // only when it is compiled in. Otherwise the label says that it is not installed.
  lblquorlen->setText(Q("Background Processor Version: " + Halverd::ExecuteBkgrd::Version()));
#else
  lblquorlen->setText(QStringLiteral("Background Processor Version: (not installed)"));
#endif
}

void frmabtN::Label8_Click() {
  // The address is read from the settings again at the click, so a value changed while the box is
  // open is used even though the label still shows the old text.
  forms::Guarded(this, [] { modGeneralInfo::OpenWebPage(WebSite()); });
}

void frmabtN::Label1_Click() {
  forms::Guarded(this, [] { modGeneralInfo::OpenWebPage(Forum()); });
}

void frmabtN::lblemail_Click() {
  // A mail program that cannot be started is passed over.
  QDesktopServices::openUrl(QUrl(Q("mailto:" + SupportEmail())));
}

// The box takes every press that no control took, so the release that
// follows comes here.
void frmabtN::mousePressEvent(QMouseEvent* event) { event->accept(); }

// A plain label passes mouse events it does not use on to its parent, so a release over lblVersion
// can arrive here too. childAt() then finds that label and the box stays open; over bare
// background it finds nothing and the box closes.
void frmabtN::mouseReleaseEvent(QMouseEvent* event) {
  // A click on the window's own background closes it; the labels that do
  // nothing (the captions, the versions) keep the click to themselves.
  if (event->button() == Qt::LeftButton && !childAt(event->position().toPoint())) {
    close();
    // The event ends here, so the base class does not also handle a click that has closed the box.
    return;
  }
  QDialog::mouseReleaseEvent(event);
}

}  // namespace dunmere_rt
