#pragma once
// The address box's text rules apart from its window: the text an address
// is shown as, and what an edited text says about each field. Line breaks
// are CR LF.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace Tamsin6 {

struct AddressFields {
  std::string line1, line2, line3, line4, city, state, postalCode, country;
};

// Line1, then each of Line2 to Line4 that is not empty on a line of its
// own; then, when City, State or PostalCode is set, the line "City, State
// PostalCode"; then the country on a line of its own, where the parse reads
// it back.
std::string RenderAddress(const AddressFields& a);

// The fields an edited text sets; a field left out keeps its value.
struct AddressEdit {
  std::array<std::optional<std::string>, 4> lines;
  std::optional<std::string> city, state, postalCode, country;
  bool stateFound = false;  // false: the text names no state (the box raises BadAdress)
};
// Finds the state line (searched from the last line and the last word; a
// word matches a state's upper-case name or its two-letter code), takes the
// city before the state word, the postal code after it, the next line as the
// country and the lines above as address lines. Without a state line, or
// with the state on the first line, the first four lines are the address
// lines and no state is found. A last line that holds `knownCountry` (the
// country the address already has) is taken as the country line and not
// searched, so a country that is also a state's name stays a country.
AddressEdit ParseAddressText(std::string_view text, std::string_view knownCountry = {});

// The code of a state or province by its upper-case name or code; empty for
// none.
std::string_view StateCodeOf(std::string_view upperWord);

}  // namespace Tamsin6
