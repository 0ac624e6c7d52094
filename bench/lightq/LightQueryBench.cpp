// ListEntries' text scan of an item-list answer of 20,000 items (three
// fields: full name, ListID, item type) beside a pugixml parse of the same
// text that reads the same three fields. Prints records per second of each
// and the ratio (goal: the scan no slower than the parse), then the scan of
// half and twice the answer, to show that it stays linear in its length.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <pugixml.hpp>

#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/reports/ListEntries.h"
#include "Pavimo60/session/RegisterClasses.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Text.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Builds an answer whose records cycle through four item kinds. Each record also holds an
// IncomeAccountRef with a ListID and FullName of its own, which a reader must not take for the
// item's, and every fiftieth full name carries an escaped ampersand to decode.
std::string Answer(int items) {
  static const char* kinds[] = {"ItemInventory", "ItemService", "ItemNonInventory", "ItemOtherCharge"};
  std::string s = "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs><ItemQueryRs requestID=\"1\" statusCode=\"0\" "
                  "statusSeverity=\"Info\" statusMessage=\"Status OK\">";
  for (int i = 0; i < items; ++i) {
    std::string kind = kinds[i % 4], n = platform::IntToText(i);
    s += "<" + kind + "Ret><ListID>80000" + n + "-1234567890</ListID><TimeCreated>2024-01-02T03:04:05</TimeCreated>"
         "<TimeModified>2024-01-02T03:04:05</TimeModified><EditSequence>1234567890</EditSequence><Name>Part " + n +
         "</Name><FullName>Parts:Part " + n + (i % 50 == 0 ? " &amp; Co" : "") +
         "</FullName><IsActive>true</IsActive><Sublevel>1</Sublevel><SalesDesc>Part number " + n +
         "</SalesDesc><SalesPrice>12.50</SalesPrice><IncomeAccountRef><ListID>80000001-1</ListID><FullName>Sales"
         "</FullName></IncomeAccountRef></" + kind + "Ret>";
  }
  return s + "</ItemQueryRs></QBXMLMsgsRs></QBXML>";
}

// The caller sets the list type and fields beforehand. The same object is scanned again and again,
// and main's count check holds only if each call replaces the entries of the one before.
double Scan(Pavimo60::ListEntries& e, const std::string& text) {
  auto t0 = Clock::now();
  e.ParseQueryRs(text);
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Times building the tree and copying the three fields into strings, since the scan too has to end
// with values it can hand out.
double Parse(const std::string& text, std::size_t& records) {
  auto t0 = Clock::now();
  pugi::xml_document doc;
  // load_buffer works on a copy of its own, so the text stays unchanged for the next round; that
  // copy is part of the measured time.
  doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  std::vector<std::string> names, ids, types;
  for (auto rec : doc.child("QBXML").child("QBXMLMsgsRs").child("ItemQueryRs").children()) {
    std::string_view tag = rec.name();
    // Cuts the four letters of "Item" and the three of "Ret": "ItemServiceRet" has 14 characters,
    // so 7 are kept from position 4, giving "Service". Tags without both parts would come out
    // wrong.
    types.emplace_back(tag.substr(4, tag.size() - 7));
    // child_value looks at direct children only, so the ListID inside IncomeAccountRef is not
    // picked up.
    ids.emplace_back(rec.child_value("ListID"));
    names.emplace_back(rec.child("FullName") ? rec.child_value("FullName") : rec.child_value("Name"));
  }
  records = ids.size();
  // The time is taken before the tree and the vectors are destroyed, so freeing them is not
  // counted.
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

}  // namespace

int main() {
  auto root = fs::temp_directory_path() / ("kelvaro-bench-lightq-" + platform::IntToText(getpid()));
  fs::create_directories(root);
  ::setenv("KELVARO_ROOT", root.c_str(), 1);
  auto& factory = platform::ClassFactory::Instance();
  platform::RegisterClasses(factory);
  Pavimo60::RegisterClasses(factory);

  const int kItems = 20000;
  const std::string text = Answer(kItems);
  auto e = Pavimo60::ListEntries::Create();
  e->SetListType(Pavimo60::voListItems);
  // The same three fields that Parse reads; changing one side alone would make the comparison
  // unequal.
  e->SetFields({Pavimo60::voFldFullName, Pavimo60::voFldListId, Pavimo60::voFldItemType});
  double scan = 1e300, parse = 1e300;
  std::size_t parsed = 0;
  // Scan and parse take turns, so a slow spell of the machine is likely to touch both, and the
  // fastest of five runs counts for each.
  for (int i = 0; i < 5; ++i) {
    scan = std::min(scan, Scan(*e, text));
    parse = std::min(parse, Parse(text, parsed));
  }
  // Speeds mean nothing if either side missed records, so a wrong count ends the run before any
  // figure is printed.
  if (e->Count() != kItems || parsed != std::size_t(kItems)) {
    std::fprintf(stderr, "wrong record count: scan %d, parse %zu\n", e->Count(), parsed);
    return 1;
  }
  std::printf("%d items, %.1f MB: ListEntries scan %.1f ms, %.0f records/s; pugixml parse %.1f ms, %.0f records/s; "
              "scan/parse time ratio %.2f (goal <= 1.00)\n",
              kItems, text.size() / 1e6, scan * 1e3, kItems / scan, parse * 1e3, kItems / parse, scan / parse);
  // Linear scanning shows as about the same records per second at 10,000 and 40,000 items: four
  // times the items in four times the time, where quadratic work would take sixteen.
  for (int n : {kItems / 2, kItems * 2}) {
    const std::string t = Answer(n);
    double best = 1e300;
    for (int i = 0; i < 3; ++i) best = std::min(best, Scan(*e, t));
    std::printf("  %d items: %.1f ms, %.0f records/s\n", n, best * 1e3, n / best);
  }
  std::error_code ec;
  // With an error code passed in, a folder that cannot be removed does not throw and the bench
  // still ends normally.
  fs::remove_all(root, ec);
  return 0;
}
