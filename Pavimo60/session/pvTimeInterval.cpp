#include "Pavimo60/session/pvTimeInterval.h"

#include <cmath>

#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

namespace {

// The number at the start of a text: blanks, an optional sign, digits with one
// decimal point; reading stops at the first character that cannot continue
// it, and no number at all gives 0.
double LeadingNumber(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  std::string digits;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) digits += s[i++];
  bool point = false, any = false;
  for (; i < s.size(); ++i) {
    if (platform::IsAsciiDigit(s[i])) {
      digits += s[i];
      any = true;
    } else if (s[i] == '.' && !point) {
      digits += '.';
      point = true;
    } else {
      break;
    }
  }
  if (!any) return 0;
  return platform::ParseDouble(digits).value_or(0);
}

std::int32_t ToLong(double v) {
  double r = std::nearbyint(v);  // half to even under the default rounding mode
  if (r > 2147483647.0 || r < -2147483648.0) platform::vb::RaiseVb(platform::vb::kOverflow);
  return std::int32_t(r);
}

// Reads the number before `unit` and cuts the text after it; 0 when the unit is absent.
std::int32_t TakePart(std::string& rest, char unit) {
  std::size_t at = rest.find(unit);
  if (at == std::string::npos) return 0;
  std::int32_t v = ToLong(LeadingNumber(std::string_view(rest).substr(0, at)));
  rest.erase(0, at + 1);
  return v;
}

}  // namespace

std::shared_ptr<pvTimeInterval> pvTimeInterval::Create() {
  EnsureLibraryStarted();
  return std::shared_ptr<pvTimeInterval>(new pvTimeInterval());
}

void pvTimeInterval::CheckModify() const {
  if (state_ != voObjectStateNew)
    platform::Raise(err::kFieldCannotBeModified, "pvTimeInterval", msg::kFieldCannotBeModified);
}

void pvTimeInterval::SetHours(std::int32_t v) {
  CheckModify();
  hours_ = v;
}

void pvTimeInterval::SetMinutes(std::int32_t v) {
  CheckModify();
  minutes_ = v;
}

void pvTimeInterval::SetSeconds(std::int32_t v) {
  CheckModify();
  seconds_ = v;
}

bool pvTimeInterval::IsZero() const {
  std::int64_t sum = std::int64_t(hours_) + minutes_;
  if (sum > INT32_MAX || sum < INT32_MIN) platform::vb::RaiseVb(platform::vb::kOverflow);
  sum += seconds_;
  if (sum > INT32_MAX || sum < INT32_MIN) platform::vb::RaiseVb(platform::vb::kOverflow);
  return sum == 0;
}

void pvTimeInterval::FromString(std::string_view s) {
  std::string rest = platform::ToUpper(s);
  rest.erase(0, std::min<std::size_t>(2, rest.size()));
  std::int32_t h = TakePart(rest, 'H');
  std::int32_t m = TakePart(rest, 'M');
  std::int32_t sec = TakePart(rest, 'S');
  hours_ = h;
  minutes_ = m;
  seconds_ = sec;
}

std::string pvTimeInterval::ToQBString() const {
  return "PT" + platform::IntToText(hours_) + "H" + platform::IntToText(minutes_) + "M" +
         platform::IntToText(seconds_) + "S";
}

}  // namespace Pavimo60
