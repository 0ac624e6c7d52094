#pragma once
// uxConnection: uxConnectionCore as a control on a host form, with no face
// of its own, always 570 x 450 twips; its four settings are saved with the
// form while it is designed, and its warning is a "Warning" message box.
#include <cstdint>
#include <memory>
#include <string>

#include "fennick6/uxConnectionCore.h"
#include "platform/controlhost/UserControl.h"

namespace Pavimo60 {
class Company;
class QBConnection;
}  // namespace Pavimo60

namespace Fennick6 {

class qbForms;

class uxConnection : public controlhost::UserControl {
  Q_OBJECT
 public:
  explicit uxConnection(QWidget* parent = nullptr);
  ~uxConnection() override;

  // The form the library's dialogs centre over, for every control of the
  // thread.
  void SetMainForm(QWidget* form);
  const std::shared_ptr<qbForms>& FormTemplates() const;
  const std::shared_ptr<Pavimo60::QBConnection>& QBConnection() const { return core_.QBConnection(); }
  void SetQBConnection(std::shared_ptr<Pavimo60::QBConnection> c);
  bool Connected() const { return core_.Connected(); }
  void SetConnected(bool v);
  const std::string& CompanyPath() const { return core_.CompanyPath; }
  void SetCompanyPath(const std::string& v);
  const std::string& AppID() const { return core_.AppID; }
  void SetAppID(const std::string& v);
  const std::string& AppName() const { return core_.AppName; }
  void SetAppName(const std::string& v);
  std::int32_t ConnectMode() const { return core_.ConnectMode; }
  void SetConnectMode(std::int32_t v);
  std::int32_t Connect();

  void InitProperties() override;
  void ReadProperties(const controlhost::PropertyBag& bag) override;
  void WriteProperties(controlhost::PropertyBag& bag) const override;

  platform::Event<std::shared_ptr<Pavimo60::Company>&>& NewConnection;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Sync();
  uxConnectionCore core_;
};

}  // namespace Fennick6
