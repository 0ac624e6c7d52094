/*
 * Previews the pending report from the shared state: its text, and one clickable line per
 * attachment. The constructor reads that state once, so the report must have been prepared before.
 * One index ties together the state's entry, its label and its arrow, and entry 0 is the place of
 * the SDK log. A click goes through AttachmentClicked, which may first ask for a missing log
 * through Locate, and ends in OpenFile.
 */
#include "mistrel/forms/frmView.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "mistrel/MistrelState.h"
#include "mistrel/Paths.h"
#include "mistrel/SdkLog.h"
#include "mistrel/forms/Host.h"
#include "platform/shell/Folders.h"
#include "platform/shell/Process.h"

namespace Mistrel::forms {

frmView::frmView(QWidget* parent) : QDialog(parent) {
  setObjectName("frmView");
  setWindowTitle("Error Report");
  auto& st = State();
  if (!st.UseStandardTemplate) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
  }
  auto* layout = new QVBoxLayout(this);
  Text1 = new QPlainTextEdit(this);
  Text1->setObjectName("Text1");
  Text1->setReadOnly(true);
  Text1->setPlainText(Lines(st.ReportText));
  layout->addWidget(Text1);
  layout->addWidget(new QLabel("This Report also contains the following attachment(s):", this));

  // The attachment lines stand 270 twips apart, each with its arrow in front.
  auto* lines = new QWidget(this);
  const int step = Twips(270, this), arrowWidth = Twips(300, this);
  const char* arrow = st.UseStandardTemplate ? "\u25B6" : "\u27A4";
  for (std::size_t i = 0; i < st.Attachments.size(); ++i) {
    // An empty entry 0 means the log has not been looked for yet. The result, a path or the
    // missing-log text, is written back to the state, so later previews do not search again until
    // the entry is emptied.
    if (i == 0 && st.Attachments[0].empty()) st.Attachments[0] = FindQBSdkLog();
    auto* pic = new QLabel(arrow, lines);
    pic->setObjectName(QString(st.UseStandardTemplate ? "picArrow%1" : "picArrow2%1").arg(i));
    pic->move(0, int(i) * step);
    picArrow.push_back(pic);
    auto* label = new QLabel(lines);
    label->setObjectName(QString("lblAttachment%1").arg(i));
    label->setTextFormat(Qt::RichText);
    // The label is rich text, so the path is escaped; otherwise a & or < in a folder name would be
    // read as markup.
    label->setText("<a href=\"#\">" + Q(ShortenPath(st.Attachments[i])).toHtmlEscaped() + "</a>");
    label->move(arrowWidth, int(i) * step);
    connect(label, &QLabel::linkActivated, this,
            [this, i](const QString&) { Guarded(this, [this, i] { AttachmentClicked(int(i)); }); });
    lblAttachment.push_back(label);
  }
  // Children placed with move give their parent no size hint, so the height is reserved here with
  // one spare step: three attachments take four steps, 1080 twips.
  lines->setMinimumHeight(int(st.Attachments.size()) * step + step);
  layout->addWidget(lines);

  auto* buttons = new QHBoxLayout;
  Command2 = new QPushButton("Locate...", this);
  Command2->setObjectName("Command2");
  // Reads entry 0 without a check, so the list must hold at least one entry, even if only the
  // empty string.
  Command2->setVisible(st.Attachments[0] == MissingSdkLogText());
  Command1 = new QPushButton("Close Window", this);
  Command1->setObjectName("Command1");
  for (auto* b : {Command2, Command1}) BoldWhileFocused(b);
  buttons->addWidget(Command2);
  buttons->addStretch();
  buttons->addWidget(Command1);
  layout->addLayout(buttons);
  connect(Command2, &QPushButton::clicked, this, [this] { Guarded(this, [this] { Locate(); }); });
  connect(Command1, &QPushButton::clicked, this, [this] { Guarded(this, [this] { accept(); }); });
  resize(Twips(8000, this), Twips(6000, this));
}

void frmView::AttachmentClicked(int index) {
  auto& st = State();
  if (index < 0 || std::size_t(index) >= st.Attachments.size()) return;
  if (index == 0 && st.Attachments[0] == MissingSdkLogText()) {
    const std::string crlf = "\r\n";
    std::string question =
        "Could not locate qbsdklog.txt. This file contains important information relating to application requests "
        "and QuickBooks responses." + crlf + crlf + "Attaching this file with the error report is highly recommended." +
        crlf + crlf +
        "This file is normally located in the QuickBooks installation directory. Do you want to locate the file?";
    if (MessageBox(this, question, 4 + 32) == 6) Locate();
  }
  // The entry is read again here because Locate may just have replaced it, so a newly located file
  // opens with the same click.
  OpenFile(st.Attachments[std::size_t(index)]);
}

void frmView::Locate() {
  std::string file;
  try {
    file = OpenFileDialog(this, "Locate qbsdk log file to attach.", "QuickBooks SDK log(qbsdklog.txt)|qbsdklog.txt");
  } catch (...) {
    return;  // cancelled: nothing changes
  }
  if (file.empty()) return;
  // The state gets the full path and the label the shortened one. The button stays visible
  // afterwards, so another file can still be chosen.
  State().Attachments[0] = file;
  lblAttachment[0]->setText("<a href=\"#\">" + Q(ShortenPath(file)).toHtmlEscaped() + "</a>");
}

void frmView::OpenFile(const std::string& path) {
  try {
    std::size_t sep = path.find_last_of("\\/");
    if (sep == std::string::npos) return;
    // The separator is kept, so "/a/b.txt" gives "/a/", and a file in the root gives "/" rather
    // than an empty folder.
    std::string folder = path.substr(0, sep + 1);
    platform::shell::OpenWithDesktop(platform::shell::NativePath(path).string(),
                                     platform::shell::NativePath(folder).string());
  } catch (...) {
    // a file the desktop cannot open is left as it is: the viewer has no one to tell
  }
}

}  // namespace Mistrel::forms
