#pragma once
// The library's shared state, once per thread: the thread's shared
// QuickBooks session object (every control of the library on the thread
// works through it, so one Connect serves them all), the sales-form field
// dictionary, the sales-form templates, the host's main form (a weak
// reference: the library never keeps a host window alive) and the two raw
// entry sets of the list pickers.
//
// Main runs on the first use of the state on a thread (the first object of
// the library made there); it builds the dictionary and loads the templates.
// The state is a slot of the thread's ThreadContext, ended with the session.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/runtime/Currency.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {
class ListEntries;
class PavimoGlobals;
class QBConnection;
}  // namespace Pavimo60

namespace Fennick6 {

class PropertyDescriptors;
class qbForms;

// A rectangle of a form in twips.
struct FormRect {
  std::int32_t left = 0, top = 0, width = 0, height = 0;
  bool operator==(const FormRect&) const = default;
};

// A host form as the library's dialogs see it: where it stands. The window
// side wraps its windows in one of these.
class HostForm : public virtual platform::Object {
 public:
  virtual FormRect Rect() const = 0;
};

struct uxGlobals {
  std::shared_ptr<Pavimo60::PavimoGlobals> pavimo;
  std::shared_ptr<Pavimo60::QBConnection> gQBConnection;
  std::shared_ptr<PropertyDescriptors> gFieldDictionary;
  std::shared_ptr<qbForms> gFormTemplates;
  std::weak_ptr<HostForm> gMainForm;
  platform::Currency gMinModifyVersion;
  // The list pickers' raw entry sets (customers, items), made on first use.
  std::shared_ptr<Pavimo60::ListEntries> gCustomerEntries, gItemEntries;
  bool started = false;
};

// The calling thread's state; runs Main the first time.
uxGlobals& Globals();
// The start-up routine: the shared session object, the 89 built-in field
// descriptors, the templates. Runs once per thread; later calls do nothing.
void Main();

// Shorthands for the state of the calling thread.
const std::shared_ptr<Pavimo60::QBConnection>& gQBConnection();
const std::shared_ptr<PropertyDescriptors>& gFieldDictionary();
// Made empty when absent.
const std::shared_ptr<qbForms>& gFormTemplates();

// "1,234.5", ".25", "-3", "0": thousands grouped, up to the four decimals a
// quantity has, no leading or trailing zeros, never a trailing point.
std::string FormatQuantity(const platform::Currency& Quantity);

// Where `dialog` goes to stand centred over `owner`, raised by 250 twips;
// offsets rounded half to even, never clamped. Width and height unchanged.
FormRect PositionForm(const FormRect& dialog, const FormRect& owner);

// The templates file of the machine: the Kelvaro folder of the common
// application-data folder.
std::string TemplatesFilePath();
// True when the templates file was read into gFormTemplates. A file that
// gives no template at all (a line that does not parse, a declaration in
// front) counts as a failed load.
bool LoadTemplatesFile();
// The file's templates or, when it failed, the built-in ones behind what it
// gave (a built-in name the file already gave is passed over).
void LoadFormTemplates();

}  // namespace Fennick6
