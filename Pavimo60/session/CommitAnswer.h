#pragma once
// One answer of a commit batch. A collection sends one request per member,
// numbered by the member's position in its requestID; QuickBooks answers
// each with a status. Every collection that commits reads its answers the
// same way, here.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace Pavimo60 {

class pvErrors;

struct CommitAnswer {
  std::string requestID;
  std::optional<std::int64_t> status;
  // QuickBooks' message without its "QuickBooks error message: " lead.
  std::string message;
  // The member answered (1-based); 0 when the answer names none of them.
  std::size_t position = 0;
  // The member's record as QuickBooks now holds it (the first child element).
  pugi::xml_node ret;
  // The answer element itself ("ShipMethodAddRs", "DataExtDelRs").
  pugi::xml_node node;

  bool Succeeded() const { return status && *status == 0; }
};

// Reads the answer from its attributes (so a quote inside a message cannot
// shift one value into another). What an answer that names no member means
// is the commit routine's to decide (records/CommitRun.h).
CommitAnswer ReadCommitAnswer(pugi::xml_node rs, std::size_t memberCount);

// A member QuickBooks refused: the collection notes the commit failed under
// the member's key, the member gets the reason (a name in use, or what
// QuickBooks said, filed under `refusedField`).
void ReportRefusedMember(const CommitAnswer& answer, pvErrors& collectionErrors, const std::string& memberKey,
                         pvErrors& memberErrors, std::string_view refusedField);

}  // namespace Pavimo60
