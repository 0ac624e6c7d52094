#pragma once
// The generator's filler: gives a generated record every optional field its
// layout has, so a generated company exercises every column a loader writes.
// Used by the generator alone.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "qbsim/Engine.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"
#include "qbxml_templates/QbxmlTemplates.h"

namespace QbSim::generate {

namespace xml = platform::xml;
using platform::IntToText;


// "stem number", cut to the length the field's layout allows the edition: a
// short field keeps the start of the stem and the whole number.
inline std::string NumberedText(std::string_view stem, int number, const QbxmlTemplates::LayoutField& field,
                                bool online) {
  std::string n = IntToText(number);
  std::string v = std::string(stem) + " " + n;
  size_t max = size_t(std::max(1, MaxTextLength(field, online).value_or(31)));
  if (v.size() > max) v = n.size() + 1 < max ? std::string(stem.substr(0, max - n.size() - 1)) + " " + n : n.substr(0, max);
  return v;
}

// Gives a record every optional field its layout has and the record lacks,
// with a value of the field's type, so that a generated company exercises
// every column a loader writes. References, lines and other repeating
// records are not invented (they would name records that do not exist),
// nor are IDs; of alternatives ("BEGIN OR" ... "END OR") only the first is
// filled, and none when the record already holds one of them.
class Filler {
 public:
  Filler(std::mt19937& rng, int& counter, std::int64_t now, std::string country, bool online)
      : rng_(rng), counter_(counter), now_(now), country_(std::move(country)), online_(online) {}

  void Fill(pugi::xml_node node, const QbxmlTemplates::LayoutField& layout, const std::string& txnDate) {
    const auto& kids = layout.children;
    // Alternative groups: for each field its group (-1 none) and alternative.
    std::vector<int> group(kids.size(), -1), alt(kids.size(), 0);
    int g = -1, a = 0, groups = 0;
    bool inOr = false;
    for (size_t i = 0; i < kids.size(); ++i) {
      for (auto& n : kids[i].notes) {
        if (n.rfind("END OR", 0) == 0) inOr = false;
        else if (n.rfind("BEGIN OR", 0) == 0) { inOr = true; g = groups++; a = 0; }
        else if (n == "OR" && inOr) ++a;
      }
      if (inOr) { group[i] = g; alt[i] = a; }
    }
    std::vector<bool> groupTaken(size_t(groups), false);
    for (size_t i = 0; i < kids.size(); ++i)
      if (group[i] >= 0 && Find(node, Wire(kids[i]))) groupTaken[size_t(group[i])] = true;

    pugi::xml_node last;  // new fields go in layout order, after what precedes them
    for (size_t i = 0; i < kids.size(); ++i) {
      const auto& f = kids[i];
      std::string_view name = f.name;
      // The field as this company's country spells it; some it has not at all.
      const std::string wire(Wire(f));
      if (wire.empty()) continue;
      if (auto have = Find(node, wire)) {
        // Fill inside what the record has: its addresses, lines and other parts.
        for (auto h = have; h; h = NextSame(h, wire))
          if (f.IsAggregate() && !EndsWith(name, "Ref") && name != "DataExtRet") Fill(h, f, txnDate);
        last = LastSame(have, wire);
        continue;
      }
      if (group[i] >= 0 && (groupTaken[size_t(group[i])] || alt[i] != 0)) continue;
      if (f.IsAggregate()) {
        if (EndsWith(name, "Ref") || EndsWith(name, "Ret") || f.Repeats() || name == "DataExtRet" ||
            name == "LinkedTxn")
          continue;
        auto made = Insert(node, last, wire);
        Fill(made, f, txnDate);
        if (!made.first_child()) node.remove_child(made);
        else last = made;
        continue;
      }
      std::string v = Value(node, f, txnDate);
      if (v.empty()) continue;
      last = Insert(node, last, wire);
      last.text().set(v.c_str());
    }
  }

 private:
  static bool EndsWith(std::string_view s, std::string_view t) {
    return s.size() >= t.size() && s.substr(s.size() - t.size()) == t;
  }
  // Layout names of repeating sub-records carry a "Ret" the wire name may lack.
  static bool Same(std::string_view wire, std::string_view layout) {
    return wire == layout || (layout.size() == wire.size() + 3 && layout.substr(0, wire.size()) == wire &&
                              layout.substr(wire.size()) == "Ret");
  }
  static pugi::xml_node Find(pugi::xml_node n, std::string_view layoutName) {
    for (auto c : xml::ChildElements(n))
      if (Same(c.name(), layoutName)) return c;
    return {};
  }
  static pugi::xml_node NextSame(pugi::xml_node n, std::string_view layoutName) {
    for (auto c = n.next_sibling(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element && Same(c.name(), layoutName)) return c;
    return {};
  }
  static pugi::xml_node LastSame(pugi::xml_node n, std::string_view layoutName) {
    for (auto c = NextSame(n, layoutName); c; c = NextSame(c, layoutName)) n = c;
    return n;
  }
  static pugi::xml_node Insert(pugi::xml_node node, pugi::xml_node after, const std::string& name) {
    return after ? node.insert_child_after(name.c_str(), after) : node.prepend_child(name.c_str());
  }

  int Pick(int n) { return n <= 1 ? 0 : int(rng_() % std::uint32_t(n)); }
  std::string_view Wire(const QbxmlTemplates::LayoutField& f) const { return CountryFieldName(f.name, country_); }

  std::string Value(pugi::xml_node node, const QbxmlTemplates::LayoutField& f, const std::string& txnDate) {
    const std::string& t = f.placeholder;
    std::string_view name = f.name;
    if (t == "IDTYPE" || t.empty()) return "";
    // Amounts in the home currency are the amounts themselves.
    if (EndsWith(name, "InHomeCurrency")) {
      std::string base(name.substr(0, name.size() - 14));
      return ChildValue(node, base);
    }
    if (name == "ExchangeRate") return "1";
    // Totals were worked out from the lines; a tax rate now would belie them.
    if (name == "SalesTaxPercentage") return "";
    // Which account is the company's receivables or payables account is
    // QuickBooks' to say, never a made-up value's.
    if (name == "SpecialAccountType") return "";
    if (t == "STRTYPE") return NumberedText(f.name, ++counter_, f, online_);
    if (t == "BOOLTYPE") return "false";
    if (t == "AMTTYPE") return platform::FormatFixed((1000 + Pick(90000)) / 100.0, 2);
    if (t == "PRICETYPE") return platform::FormatFixed((100 + Pick(9900)) / 100.0, 2);
    if (t == "QUANTYPE") return IntToText(1 + Pick(9));
    if (t == "PERCENTTYPE") return platform::FormatFixed((50 + Pick(1500)) / 100.0, 2);
    if (t == "FLOATTYPE") return platform::FormatFixed((10 + Pick(90)) / 10.0, 1);
    if (t == "INTTYPE") return IntToText(1 + Pick(12));
    if (t == "TIMEINTERVALTYPE") return "PT" + IntToText(Pick(9)) + "H" + IntToText(Pick(60)) + "M0S";
    if (t == "DATETIMETYPE") return FormatDateTime(now_);
    if (t == "DATETYPE") {
      auto base = txnDate.empty() ? std::optional<std::int64_t>(now_) : ParseDateTime(txnDate);
      return FormatDate(base.value_or(now_) + std::int64_t(Pick(60)) * 86400);
    }
    if (t == "GUIDTYPE") {
      static const char* hex = "0123456789ABCDEF";
      std::string out = "{";
      for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) out += '-';
        out += hex[rng_() & 15];
      }
      return out + "}";
    }
    if (t == "ENUMTYPE") {
      for (auto& n : f.notes) {
        auto p = n.find("may have one of the following values:");
        if (p == std::string::npos) continue;
        auto values = platform::Split(n.substr(p + 37), ",");
        std::vector<std::string> clean;
        for (auto& v : values)
          if (!platform::Trim(v).empty()) clean.emplace_back(platform::Trim(v));
        if (!clean.empty()) return clean[size_t(Pick(int(clean.size())))];
      }
      return "";
    }
    return "";
  }

  std::mt19937& rng_;
  int& counter_;  // numbers the texts across the whole company
  std::int64_t now_;
  std::string country_;
  bool online_;
};

}  // namespace QbSim::generate
