#include "tamsin6/AddressText.h"

#include <utility>
#include <vector>

#include "platform/runtime/Text.h"

namespace Tamsin6 {
namespace {

// The states, territories and freely associated states of the United
// States, then the Canadian provinces and territories, each with its postal
// abbreviation, in the order the search tries them.
constexpr std::pair<std::string_view, std::string_view> kStates[] = {
    {"ALABAMA", "AL"}, {"ALASKA", "AK"}, {"AMERICAN SAMOA", "AS"}, {"ARIZONA", "AZ"},
    {"ARKANSAS", "AR"}, {"CALIFORNIA", "CA"}, {"COLORADO", "CO"}, {"CONNECTICUT", "CT"},
    {"DELAWARE", "DE"}, {"DISTRICT OF COLUMBIA", "DC"}, {"FEDERATED STATES OF MICRONESIA", "FM"},
    {"FLORIDA", "FL"}, {"GEORGIA", "GA"}, {"GUAM", "GU"}, {"HAWAII", "HI"}, {"IDAHO", "ID"},
    {"ILLINOIS", "IL"}, {"INDIANA", "IN"}, {"IOWA", "IA"}, {"KANSAS", "KS"}, {"KENTUCKY", "KY"},
    {"LOUISIANA", "LA"}, {"MAINE", "ME"}, {"MARSHALL ISLANDS", "MH"}, {"MARYLAND", "MD"},
    {"MASSACHUSETTS", "MA"}, {"MICHIGAN", "MI"}, {"MINNESOTA", "MN"}, {"MISSISSIPPI", "MS"},
    {"MISSOURI", "MO"}, {"MONTANA", "MT"}, {"NEBRASKA", "NE"}, {"NEVADA", "NV"},
    {"NEW HAMPSHIRE", "NH"}, {"NEW JERSEY", "NJ"}, {"NEW MEXICO", "NM"}, {"NEW YORK", "NY"},
    {"NORTH CAROLINA", "NC"}, {"NORTH DAKOTA", "ND"}, {"NORTHERN MARIANA ISLANDS", "MP"},
    {"OHIO", "OH"}, {"OKLAHOMA", "OK"}, {"OREGON", "OR"}, {"PALAU", "PW"}, {"PENNSYLVANIA", "PA"},
    {"PUERTO RICO", "PR"}, {"RHODE ISLAND", "RI"}, {"SOUTH CAROLINA", "SC"}, {"SOUTH DAKOTA", "SD"},
    {"TENNESSEE", "TN"}, {"TEXAS", "TX"}, {"UTAH", "UT"}, {"VERMONT", "VT"},
    {"VIRGIN ISLANDS", "VI"}, {"VIRGINIA", "VA"}, {"WASHINGTON", "WA"}, {"WEST VIRGINIA", "WV"},
    {"WISCONSIN", "WI"}, {"WYOMING", "WY"},
    {"ALBERTA", "AB"}, {"BRITISH COLUMBIA", "BC"}, {"NEW BRUNSWICK", "NB"}, {"NEWFOUNDLAND", "NL"},
    {"NORTHWEST TERRITORIES", "NT"}, {"NOVA SCOTIA", "NS"}, {"NUNAVUT", "NU"}, {"ONTARIO", "ON"},
    {"PRINCE EDWARD ISLAND", "PE"}, {"QUEBEC", "QC"}, {"SASKATCHEWAN", "SK"}, {"YUKON", "YT"},
};
static_assert(std::size(kStates) == 71);

std::string Join(const std::vector<std::string>& words, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    if (i > from) out += ' ';
    out += words[i];
  }
  return out;
}

}  // namespace

std::string_view StateCodeOf(std::string_view upperWord) {
  for (auto& [name, code] : kStates)
    if (upperWord == name || upperWord == code) return code;
  return {};
}

std::string RenderAddress(const AddressFields& a) {
  std::string out = a.line1;
  for (const std::string* l : {&a.line2, &a.line3, &a.line4})
    if (!l->empty()) out += "\r\n" + *l;
  if (!a.city.empty() || !a.state.empty() || !a.postalCode.empty()) {
    out += "\r\n";
    if (!a.city.empty()) out += a.city + ", ";
    if (!a.state.empty()) out += a.state;
    if (!a.postalCode.empty()) out += " " + a.postalCode;
  }
  if (!a.country.empty()) out += "\r\n" + a.country;
  return out;
}

AddressEdit ParseAddressText(std::string_view text, std::string_view knownCountry) {
  AddressEdit edit;
  std::vector<std::string> lines = platform::SplitLines(text);
  // The address's own country on the last line is its country line, whatever
  // state it is also the name of ("Georgia"): no state is looked for there
  // and it is no address line.
  std::size_t end = lines.size();
  const std::string_view country = platform::Trim(knownCountry);
  if (!country.empty() && end >= 2 && platform::IEquals(platform::Trim(lines.back()), country)) --end;
  for (std::size_t li = end; li-- > 0;) {
    std::vector<std::string> words = platform::Split(lines[li], " ");
    for (std::size_t wi = words.size(); wi-- > 0;) {
      std::string_view code = StateCodeOf(platform::ToUpper(words[wi]));
      if (code.empty()) continue;
      edit.state = std::string(code);
      if (wi + 1 < words.size()) edit.postalCode = std::string(platform::Trim(Join(words, wi + 1, words.size())));
      std::string city = Join(words, 0, wi);
      if (!city.empty() && city.back() == ',') city.pop_back();
      edit.city = city;
      if (li + 1 < lines.size()) edit.country = lines[li + 1];
      // A state on the first line leaves no room for address lines: the
      // text is then taken as address lines, as one without a state.
      if (li == 0) break;
      for (std::size_t i = 0; i < li && i < 4; ++i) edit.lines[i] = lines[i];
      edit.stateFound = true;
      return edit;
    }
    if (edit.state) break;
  }
  for (std::size_t i = 0; i < end && i < 4; ++i) edit.lines[i] = lines[i];
  return edit;
}

}  // namespace Tamsin6
