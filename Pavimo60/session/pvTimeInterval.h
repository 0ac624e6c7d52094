#pragma once
// A length of time as whole hours, minutes and seconds, read from and written
// as a qbXML duration ("PT8H30M0S"). The parts are held as set: 90 minutes stay
// 90 minutes and are not carried into hours.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Pavimo60/enums/EnumTypes.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class pvTimeInterval : public virtual platform::Object {
 public:
  static std::shared_ptr<pvTimeInterval> Create();

  voEnumObjectState ObjectState() const { return state_; }
  std::int32_t Hours() const { return hours_; }
  std::int32_t Minutes() const { return minutes_; }
  std::int32_t Seconds() const { return seconds_; }
  // The setters refuse an interval that is not new (0x800403EA "Field cannot
  // be modified"); they never change the state.
  void SetHours(std::int32_t v);
  void SetMinutes(std::int32_t v);
  void SetSeconds(std::int32_t v);
  // Whether the three parts add up to 0 (6, Overflow, when the sum does not fit 32 bits).
  bool IsZero() const;

  // Upper-cases the text, drops its first two characters ("PT"), then reads
  // the number before "H", "M" and "S" in turn; a missing part is 0. A
  // fractional number is rounded, a half to the even whole number. A number
  // too large for 32 bits raises 6 and leaves the interval as it was.
  void FromString(std::string_view s);
  // "PT" hours "H" minutes "M" seconds "S", every part written.
  std::string ToQBString() const;

  // Library only.
  void CheckModify() const;
  void SetObjectState(voEnumObjectState state) { state_ = state; }

 private:
  pvTimeInterval() = default;
  std::int32_t hours_ = 0, minutes_ = 0, seconds_ = 0;
  voEnumObjectState state_ = voObjectStateNew;
};

}  // namespace Pavimo60
