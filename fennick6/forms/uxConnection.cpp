/*
 * Puts the connection core on a host form as a fixed-size control. Setters and the property bag
 * write straight into core_, and the host is told of a changed setting by its property name. The
 * core does not look at the host itself, so Sync hands it the ambient user mode before a session
 * is attached, the connected state is changed or Connect runs.
 */
#include "fennick6/forms/uxConnection.h"

#include "fennick6/forms/uxForms.h"
#include "fennick6/uxGlobals.h"
#include "platform/controlhost/FormKit.h"
#include "platform/controlhost/PropertyBag.h"

namespace Fennick6 {

namespace {
constexpr int kWidthTwips = 570, kHeightTwips = 450;
}

uxConnection::uxConnection(QWidget* parent) : UserControl(parent), NewConnection(core_.NewConnection) {
  setObjectName("uxConnection");
  setFixedSize(controlhost::TwipsToPixelsX(kWidthTwips, this), controlhost::TwipsToPixelsY(kHeightTwips, this));
}

uxConnection::~uxConnection() = default;

// Copies the mode afresh at each use instead of once in the constructor, so a change of the host's
// mode reaches the core before the next call that depends on it.
void uxConnection::Sync() { core_.UserMode = Ambient().userMode; }

void uxConnection::SetMainForm(QWidget* form) { Fennick6::SetMainForm(form); }

const std::shared_ptr<qbForms>& uxConnection::FormTemplates() const { return gFormTemplates(); }

void uxConnection::SetQBConnection(std::shared_ptr<Pavimo60::QBConnection> c) {
  Sync();
  core_.SetQBConnection(std::move(c));
}

void uxConnection::SetConnected(bool v) {
  Sync();
  core_.SetConnected(v);
  NotifyPropertyChanged("Connected");
}

void uxConnection::SetCompanyPath(const std::string& v) {
  core_.CompanyPath = v;
  NotifyPropertyChanged("CompanyPath");
}
void uxConnection::SetAppID(const std::string& v) {
  core_.AppID = v;
  NotifyPropertyChanged("AppID");
}
void uxConnection::SetAppName(const std::string& v) {
  core_.AppName = v;
  NotifyPropertyChanged("AppName");
}
void uxConnection::SetConnectMode(std::int32_t v) {
  core_.ConnectMode = v;
  NotifyPropertyChanged("ConnectMode");
}

// The core hands its warning text to the callback, and the box is shown with this control as its
// parent.
std::int32_t uxConnection::Connect() {
  Sync();
  return core_.Connect([this](const std::string& text) {
    controlhost::ShowMessageBox(this, text, controlhost::mb::kExclamation, "Warning");
  });
}

void uxConnection::InitProperties() {
  core_.CompanyPath.clear();
  core_.AppID.clear();
  core_.AppName = "QBApp";
  core_.ConnectMode = 0;
}

// These defaults must stay equal to those in InitProperties and WriteProperties; otherwise a
// setting left at its default could come back changed.
void uxConnection::ReadProperties(const controlhost::PropertyBag& bag) {
  core_.CompanyPath = controlhost::S(bag.ReadProperty("CompanyPath", QString()).toString());
  core_.AppID = controlhost::S(bag.ReadProperty("AppID", QString()).toString());
  core_.AppName = controlhost::S(bag.ReadProperty("AppName", QStringLiteral("QBApp")).toString());
  core_.ConnectMode = bag.ReadProperty("ConnectMode", 0).toInt();
}

void uxConnection::WriteProperties(controlhost::PropertyBag& bag) const {
  if (Ambient().userMode) return;  // saved with the form while it is designed only
  bag.WriteProperty("CompanyPath", controlhost::Q(core_.CompanyPath), QString());
  bag.WriteProperty("AppID", controlhost::Q(core_.AppID), QString());
  bag.WriteProperty("AppName", controlhost::Q(core_.AppName), QStringLiteral("QBApp"));
  bag.WriteProperty("ConnectMode", core_.ConnectMode, 0);
}

void uxConnection::resizeEvent(QResizeEvent* e) {
  UserControl::resizeEvent(e);
  // Whatever size the host asks for.
  setFixedSize(controlhost::TwipsToPixelsX(kWidthTwips, this), controlhost::TwipsToPixelsY(kHeightTwips, this));
}

}  // namespace Fennick6
