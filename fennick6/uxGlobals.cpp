/*
 * Gives each thread one library state and formats quantities and places dialogs. The first Globals
 * call on a thread runs Main, which takes the shared session object, then fills the dictionary and
 * the templates. The accessors go through Globals, so whichever comes first sets off that
 * start-up.
 */
#include "fennick6/uxGlobals.h"

#include <cmath>

#include "Pavimo60/session/PavimoGlobals.h"
#include "fennick6/PropertyDescriptor.h"
#include "fennick6/qbForms.h"
#include "platform/runtime/Regional.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/ThreadContext.h"

namespace Fennick6 {

uxGlobals& Globals() {
  // Ended with the sessions of the thread, before its Company and logs.
  auto& g = platform::ThreadContext::Current().Get<uxGlobals>(platform::EndOrder::Session);
  if (!g.started) {
    g.started = true;
    Main();
  }
  return g;
}

void Main() {
  auto& g = platform::ThreadContext::Current().Get<uxGlobals>(platform::EndOrder::Session);
  // Set here too for a direct call: LoadFormTemplates comes back through gFormTemplates and
  // Globals, which would otherwise enter Main again.
  g.started = true;
  // Tests pavimo, not started, because Globals has already set started before it calls Main.
  if (g.pavimo) return;
  g.pavimo = Pavimo60::PavimoGlobals::Create();
  g.gQBConnection = Pavimo60::PavimoGlobals::QBConnection();
  BuildFieldDictionary();
  LoadFormTemplates();
}

const std::shared_ptr<Pavimo60::QBConnection>& gQBConnection() { return Globals().gQBConnection; }

const std::shared_ptr<PropertyDescriptors>& gFieldDictionary() {
  auto& g = Globals();
  if (!g.gFieldDictionary) g.gFieldDictionary = PropertyDescriptors::Create();
  return g.gFieldDictionary;
}

const std::shared_ptr<qbForms>& gFormTemplates() {
  auto& g = Globals();
  if (!g.gFormTemplates) g.gFormTemplates = qbForms::Create();
  return g.gFormTemplates;
}

std::string FormatQuantity(const platform::Currency& Quantity) {
  const auto regional = platform::Regional();
  std::string digits = Quantity.ToText();  // "-1234.5", "0.25", "12"
  bool negative = !digits.empty() && digits[0] == '-';
  if (negative) digits.erase(0, 1);
  std::size_t point = digits.find('.');
  std::string whole = digits.substr(0, point);
  std::string fraction = point == std::string::npos ? std::string() : digits.substr(point + 1);
  if (whole == "0") whole.clear();  // no leading zero: ".25"
  std::string out;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A separator goes in wherever a multiple of three digits remains: 1234567 gets one at i = 1
    // and i = 4.
    if (i > 0 && (whole.size() - i) % 3 == 0) out += regional.groupingSymbol;
    out += whole[i];
  }
  if (!fraction.empty()) out += regional.decimalSymbol + fraction;
  // Zero ends up here, its whole part cleared and no fraction left.
  if (out.empty()) return "0";
  return negative ? "-" + out : out;
}

FormRect PositionForm(const FormRect& dialog, const FormRect& owner) {
  auto half = [](double v) { return std::int32_t(std::nearbyint(v / 2.0)); };
  FormRect r = dialog;
  // Owner height 8000 and dialog height 3000 give (8000 - 500 - 3000) / 2 = 2250 below the owner's
  // top.
  r.top = owner.top + half(double(owner.height) - 500 - dialog.height);
  r.left = owner.left + half(double(owner.width) - dialog.width);
  return r;
}

std::string TemplatesFilePath() {
  return Pavimo60::PavimoGlobals::GetDataPath().ToString() + "/Kelvaro/Templates.xml";
}

bool LoadTemplatesFile() {
  try {
    const auto& forms = gFormTemplates();
    forms->Load(TemplatesFilePath());
    // A line that does not parse leaves no templates; the built-in ones are
    // better than none.
    return forms->Count() > 0;
  } catch (...) {
    // Whatever Load throws becomes false, so a bad file leads to the built-in templates, not a
    // failed start-up.
    return false;
  }
}

void LoadFormTemplates() {
  if (LoadTemplatesFile()) return;
  AddBuiltInTemplates(*gFormTemplates());
}

}  // namespace Fennick6
