/*
 * Exercises the runtime's collections, amounts, dates, variants, text, by-name calls, events,
 * thread queues and clock, largely through tables of inputs with their expected results. ErrorOf
 * turns a raised ComponentError into its number, so a failure is compared like any other value.
 * The clock is shared state: the thread context and clock tests each choose the fixed or the real
 * one before they depend on it. Tests that use a second thread join it before they check what it
 * did.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <thread>

#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ProgramWait.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/KeyedCollection.h"
#include "platform/runtime/KeyedItem.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/ThreadContext.h"
#include "platform/runtime/Variant.h"

using namespace platform;

namespace {
// Runs f, drops its result and returns the number of the ComponentError it raised, or 0 when it
// raised none. An exception of another type passes through and fails the test.
template <class F>
ErrNum ErrorOf(F&& f) {
  try {
    f();
  } catch (const ComponentError& e) {
    return e.Number;
  }
  return 0;
}
}  // namespace

TEST(KeyedCollection, PositionsKeysAndErrors) {
  KeyedCollection<int> c;
  c.Add(10, "Alpha");
  c.Add(20);
  c.Add(30, "gamma");
  // The last argument is the one-based position to insert before: 5 becomes item 1 and the rest
  // move up, giving 5, 10, 20, 30 with "gamma" at 4.
  c.Add(5, "first", 1);
  EXPECT_EQ(c.Count(), 4u);
  EXPECT_EQ(c.Item(1), 5);
  EXPECT_EQ(c.Item("ALPHA"), 10);
  EXPECT_EQ(c.Item("Gamma"), 30);
  EXPECT_EQ(c.PositionOf("gamma"), 4u);
  // Keys are compared without regard to case, so "alpha" collides with "Alpha". A position out of
  // range and an unknown key raise different numbers.
  EXPECT_EQ(ErrorOf([&] { c.Add(1, "alpha"); }), vb::kKeyAlreadyExists);
  EXPECT_EQ(ErrorOf([&] { c.Item(0); }), vb::kSubscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { c.Item(5); }), vb::kSubscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { c.Item("missing"); }), vb::kInvalidProcedureCall);
  c.Remove("first");
  EXPECT_EQ(c.Item(1), 10);
  EXPECT_EQ(c.PositionOf("gamma"), 3u);
  int sum = 0;
  for (int v : c) sum += v;
  EXPECT_EQ(sum, 60);
  // Takes out 20, which has no key. "gamma" moves from position 3 to 2 and must still be found by
  // its key.
  c.Remove(2);
  EXPECT_EQ(c.Item("gamma"), 30);
  c.Clear();
  EXPECT_FALSE(c.Exists("alpha"));

  // Many keys sharing a long prefix, found in any letter case, in place
  // after removals and re-keying.
  KeyedCollection<int> many;
  for (int i = 0; i < 500; ++i) many.Add(i, "Customer " + IntToText(i) + " Job");
  EXPECT_EQ(many.Item("CUSTOMER 377 JOB"), 377);
  EXPECT_EQ(ErrorOf([&] { many.Add(1, "customer 12 job"); }), vb::kKeyAlreadyExists);
  // Every later item moves down by one: "Customer 499 Job" was at position 500 and is now at 499.
  many.Remove("customer 0 JOB");
  EXPECT_EQ(many.PositionOf("Customer 499 Job"), 499u);
  // With item 0 gone, position and value agree, so position 10 holds the value 10. Its old key
  // must stop resolving, and the new one is then refused to any other item, whatever its case.
  many.Rekey(10, "Renamed");
  EXPECT_EQ(many.Item("renamed"), 10);
  EXPECT_FALSE(many.Exists("Customer 10 Job"));
  EXPECT_EQ(ErrorOf([&] { many.Rekey(1, "RENAMED"); }), vb::kKeyAlreadyExists);
}

// A number that is no text is a position; a text, even "2", is a key; nothing,
// Null and an object name no member.
TEST(KeyedCollection, AMemberNamedByAVariant) {
  KeyedCollection<int> c;
  c.Add(10, "2");
  c.Add(20, "Beta");
  c.Add(30);
  EXPECT_EQ(ItemAt(c, Variant(std::int32_t(2))), 20);
  EXPECT_EQ(ItemAt(c, Variant(2.0)), 20);
  EXPECT_EQ(ItemAt(c, Variant("2")), 10);
  EXPECT_EQ(ItemAt(c, Variant("BETA")), 20);
  EXPECT_EQ(ErrorOf([&] { ItemAt(c, Variant(std::int32_t(-1))); }), vb::kSubscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { ItemAt(c, Variant("3")); }), vb::kInvalidProcedureCall);

  // HasItemAt answers false where no member is named, instead of raising. The text "3" is false
  // although position 3 exists, since a text is looked up as a key.
  struct Case {
    Variant key;
    bool exists;
  } cases[] = {
      {Variant(std::int32_t(3)), true}, {Variant(std::int32_t(0)), false}, {Variant(3.5), false},
      {Variant("beta"), true},          {Variant("3"), false},             {Variant(), false},
      {Variant::Null(), false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(HasItemAt(c, cases[i].key), cases[i].exists) << "case " << i;

  // The key "2" belongs to the value 10, so that goes and not the item at position 2. The list is
  // then 20, 30; removing position 2 takes 30, and a second try finds no such position.
  RemoveItemAt(c, Variant("2"));
  EXPECT_EQ(c.Item(1), 20);
  RemoveItemAt(c, Variant(std::int32_t(2)));
  EXPECT_EQ(c.Count(), 1u);
  EXPECT_EQ(ErrorOf([&] { RemoveItemAt(c, Variant(std::int32_t(2))); }), vb::kSubscriptOutOfRange);
}

TEST(Currency, ParseRoundAndText) {
  struct Case {
    const char* text;
    // The amount times 10,000. Digits past the fourth decimal round half to even: 1.00005 is
    // 10000.5 and gives 10000, 1.00015 is 10001.5 and gives 10002, while 0.000051 is 0.51 and
    // gives 1.
    std::int64_t raw;
    const char* shown;
  } cases[] = {
      {"12.345", 123450, "12.345"},   {"-0.25", -2500, "-0.25"},   {"1.00005", 10000, "1"},
      {"1.00015", 10002, "1.0002"},   {"7", 70000, "7"},           {"1e2", 1000000, "100"},
      {" 3.5 ", 35000, "3.5"},        {"0.000051", 1, "0.0001"},
  };
  for (auto& c : cases) {
    auto v = Currency::Parse(c.text);
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(v->Raw(), c.raw) << c.text;
    EXPECT_EQ(v->ToText(), c.shown) << c.text;
  }
  EXPECT_FALSE(Currency::Parse(""));
  EXPECT_FALSE(Currency::Parse("12a"));
  // Around the quick reading of plain amounts (up to 14 whole digits and 4
  // decimals) and the full one past it: both give the same values.
  struct Exact {
    const char* text;
    std::int64_t raw;
  } exact[] = {
      {"120.00", 1200000},
      {"-0.5", -5000},
      {".5", 5000},
      {"5.", 50000},
      {"+7.1", 71000},
      {"-0", 0},
      {"00012.3400", 123400},
      {"99999999999999.9999", 999999999999999999},
      {"922337203685477.5807", 9223372036854775807},
      {"1.23455", 12346},
      {"1.23445", 12344},
  };
  for (auto& c : exact) {
    auto v = Currency::Parse(c.text);
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(v->Raw(), c.raw) << c.text;
  }
  for (const char* bad : {".", "-", "+", "1.2.3", "1,5", "--1"}) EXPECT_FALSE(Currency::Parse(bad)) << bad;
  // One step past the largest amount, whose raw value is the largest 64-bit integer. Too large a
  // number raises overflow, whereas text that is no number gives an empty result.
  EXPECT_EQ(ErrorOf([] { Currency::Parse("922337203685477.5808"); }), vb::kOverflow);
  // The sum is slightly more than 0.3 as a double; rounding to four decimals removes the excess.
  EXPECT_EQ(Currency::FromDouble(0.1 + 0.2).ToText(), "0.3");
  // Ties go to the even digit at two decimals as well: 0.015 gives 0.02, 0.005 gives 0.00, and
  // -2.345 gives -2.34.
  EXPECT_EQ(Currency::Parse("0.015")->Rounded(2).ToFixed(2), "0.02");
  EXPECT_EQ(Currency::Parse("0.005")->Rounded(2).ToFixed(2), "0.00");
  EXPECT_EQ(Currency::Parse("-2.345")->ToFixed(2), "-2.34");
  EXPECT_EQ(ErrorOf([] { Currency::FromDouble(1e300); }), vb::kOverflow);
}

TEST(OleDate, CivilRoundTripAndParts) {
  // A date's value is the count of days from 1899-12-30, which makes 2000-01-01 day 36526.
  EXPECT_EQ(OleDate::FromParts(1899, 12, 30).Value(), 0);
  EXPECT_EQ(OleDate::FromParts(2000, 1, 1).Value(), 36526);
  auto d = OleDate::FromParts(2009, 3, 5, 14, 7, 9);
  EXPECT_EQ(d.ToIsoDateTime(), "2009-03-05T14:07:09");
  EXPECT_EQ(d.ToIsoDateTime(' '), "2009-03-05 14:07:09");
  EXPECT_EQ(d.ToTraceStamp(), "03-05-2009 14-07-09");
  EXPECT_EQ(d.ToIsoDate(), "2009-03-05");
  // In a negative value the whole part counts days back, but the fraction still counts forward
  // from midnight. So -1.25 is 29 December at 06:00, not 28 December at 18:00 as plain subtraction
  // would give.
  EXPECT_EQ(OleDate(-1.25).ToIsoDateTime(), "1899-12-29T06:00:00");
  // The zone offset is accepted and dropped; the clock time stays as written.
  EXPECT_EQ(OleDate::ParseIso("2009-03-05T14:07:09-08:00")->ToIsoDateTime(), "2009-03-05T14:07:09");
  EXPECT_FALSE(OleDate::ParseIso("2009-02-30"));
  EXPECT_EQ(ErrorOf([] { OleDate::FromParts(2009, 13, 1); }), vb::kInvalidProcedureCall);
  EXPECT_EQ(d.AddSeconds(51).ToIsoDateTime(), "2009-03-05T14:08:00");
  EXPECT_EQ(d.SecondsUntil(d.AddSeconds(-15)), -15);
  EXPECT_EQ(OleDate::FromTimeT(d.ToTimeT()), d);
  // substr(11) skips the ten characters of the date and the "T", leaving the time.
  EXPECT_EQ(OleDate::ParseTimeOfDay(" 7:05 ")->ToIsoDateTime().substr(11), "07:05:00");
  EXPECT_EQ(OleDate::ParseTimeOfDay("23:59:59")->ToIsoDateTime().substr(11), "23:59:59");
  for (const char* bad : {"24:00", "7", "7:60", "a:b", "1:2:3:4", ""}) EXPECT_FALSE(OleDate::ParseTimeOfDay(bad)) << bad;
}

TEST(Variant, ConversionsAndErrors) {
  EXPECT_EQ(Variant("42").ToLong(), 42);
  EXPECT_EQ(Variant(2.5).ToLong(), 2);
  EXPECT_EQ(Variant(3.5).ToLong(), 4);
  EXPECT_EQ(Variant(true).ToString(), "True");
  EXPECT_EQ(Variant(1.5).ToString(), "1.5");
  EXPECT_EQ(Variant().ToString(), "");
  EXPECT_TRUE(Variant("true").ToBool());
  EXPECT_EQ(Variant(Currency::FromInt(3)).ToString(), "3");
  EXPECT_EQ(ErrorOf([] { Variant("abc").ToLong(); }), vb::kTypeMismatch);
  EXPECT_EQ(ErrorOf([] { Variant::Null().ToString(); }), vb::kInvalidUseOfNull);
  // 3e10 is above 2147483647, the largest 32-bit value, so this is an overflow and not a type
  // mismatch.
  EXPECT_EQ(ErrorOf([] { Variant(3e10).ToLong(); }), vb::kOverflow);
  EXPECT_TRUE(Variant(1) == Variant(1.0));
  EXPECT_FALSE(Variant("1") == Variant(1));
}

TEST(Text, Utf8AndCp1252) {
  // Four characters in seven bytes: the euro sign takes three and alpha two. A hex escape swallows
  // every hex digit after it, so a letter from a to f in place of z would become part of the last
  // escape.
  std::string s = "a\xE2\x82\xAC\xCE\xB1z";  // a € α z
  EXPECT_EQ(Utf8Length(s), 4u);
  EXPECT_EQ(Utf8Left(s, 2), "a\xE2\x82\xAC");
  EXPECT_EQ(Cp1252ByteOf(0x20AC), 128);
  EXPECT_EQ(Cp1252ByteOf(0x2019), 146);
  // Alpha has no byte in the code page, hence -1 here and "?" in the converted text below. 0x81,
  // which has no character of its own there, maps to itself.
  EXPECT_EQ(Cp1252ByteOf(0x03B1), -1);
  EXPECT_EQ(Cp1252ByteOf(0x81), 0x81);
  EXPECT_EQ(Utf8ToCp1252(s), std::string("a\x80?z"));
  EXPECT_EQ(Cp1252ToUtf8("\x80\xE9"), "\xE2\x82\xAC\xC3\xA9");
  EXPECT_TRUE(IEquals("ListID", "listid"));
  // A negative number that rounds to zero loses its sign.
  EXPECT_EQ(FormatFixed(-0.001, 2), "0.00");
}

TEST(Dispatch, ByNameWithNamedArgumentsAndMissing) {
  struct Thing : Dispatchable {
    Variant Invoke(std::string_view m, const DispatchArgs& a) override {
      // Built once, at the first call, and shared by all instances, which is why each handler
      // receives its Thing as an argument.
      static DispatchTable<Thing> table = [] {
        DispatchTable<Thing> t;
        t.Add("GetAll", [](Thing&, const DispatchArgs& a) {
          // Finds the argument by position 0 or by name in any letter case, so "smdbpath" matches.
          // When neither is given the result is Missing, not an error.
          Variant p = a.Get(0, "sMDBPath");
          return Variant(p.IsMissing() ? std::string("none") : p.ToString());
        });
        return t;
      }();
      return table.Invoke(*this, m, a);
    }
  };
  Variant t(std::shared_ptr<Object>(std::make_shared<Thing>()));
  EXPECT_EQ(CallByName(t, "getall").ToString(), "none");
  EXPECT_EQ(CallByName(t, "GETALL", DispatchArgs({}, {{"smdbpath", "x.mdb"}})).ToString(), "x.mdb");
  EXPECT_EQ(ErrorOf([&] { CallByName(t, "Nope"); }), vb::kObjectDoesntSupport);
  EXPECT_EQ(ErrorOf([] { ClassFactory::Instance().Create("No.Such"); }), vb::kCantCreateObject);
}

TEST(Event, SnapshotDisconnectAndCrossThread) {
  Event<int, bool&> ev;
  std::vector<int> seen;
  // Declared before the first handler, which captures it by reference, and assigned only when the
  // second handler is connected.
  Connection c2;
  auto c1 = ev.Connect([&](int v, bool& cancel) {
    seen.push_back(v);
    // Disconnects the second handler while the event is being raised. It must then not run in this
    // same raise, so -7 never reaches the list.
    c2.Disconnect();
    cancel = true;
  });
  c2 = ev.Connect([&](int v, bool&) { seen.push_back(-v); });
  bool cancel = false;
  ev.Raise(7, cancel);
  EXPECT_TRUE(cancel);
  EXPECT_EQ(seen, std::vector<int>{7});

  // A handler of this thread raised from another thread runs here, in DoEvents.
  Event<int> ev2;
  int got = 0;
  auto c3 = ev2.Connect([&](int v) { got = v; });
  // The join returns although the handler has not run, so Raise does not wait for it; waiting
  // would hang both threads. The value is still 0 until DoEvents runs the queued call.
  std::thread([&] { ev2.Raise(5); }).join();
  EXPECT_EQ(got, 0);
  DoEvents();
  EXPECT_EQ(got, 5);
}

TEST(ThreadContext, SlotsEndInOrderAndWaitsUseTheClock) {
  // Static because the destructors of local classes cannot use the function's automatic variables.
  // It is cleared below so that a repeated run starts empty.
  static std::vector<std::string> ended;
  struct Log { ~Log() { ended.push_back("logs"); } };
  struct Session { ~Session() { ended.push_back("session"); } };
  ended.clear();
  ThreadContext::Current().Get<Log>(EndOrder::Logs);
  ThreadContext::Current().Get<Session>(EndOrder::Session);
  ThreadContext::EndCurrent();
  EXPECT_EQ(ended, (std::vector<std::string>{"session", "logs"}));

  Clock::SetDate(OleDate::FromParts(2026, 1, 2, 3, 4, 5));
  auto q = ThreadContext::Current().Queue();
  // Nothing is posted, so the wait runs to its deadline and returns false. On a fixed clock it
  // moves the time instead of blocking: 03:04:05 becomes 03:04:08, and the sleep of 60 seconds
  // makes it 03:05:08.
  EXPECT_FALSE(q->WaitAndRun(Clock::Now() + std::chrono::seconds(3)));
  EXPECT_EQ(Clock::NowDate().ToIsoDateTime(), "2026-01-02T03:04:08");
  Clock::Sleep(std::chrono::seconds(60));
  EXPECT_EQ(Clock::NowDate().ToIsoDateTime(), "2026-01-02T03:05:08");
}

// A paced post that wakes no one (it comes within the pace of the owner's
// last wake) is still run by an owner asleep in WaitAndRun, at that pace's
// end rather than at the wait's deadline; and every post runs in the order
// posted, paced or not.
TEST(ThreadContext, PacedPostsRunByThePaceNotTheDeadlineAndInOrder) {
  Clock::UseReal();
  auto q = ThreadContext::Current().Queue();
  // Needs no lock: only this thread touches it, as the posts that fill it run here.
  std::vector<char> ran;
  // Tells the poster that 'a' has run, so that 'b' is posted close behind the wake 'a' caused and
  // within its pace.
  std::atomic<bool> firstRan{false};
  std::thread poster([&] {
    q->Post([&] {
      ran.push_back('a');
      firstRan.store(true);
    });
    while (!firstRan.load()) std::this_thread::yield();
    q->PostPaced([&] { ran.push_back('b'); });
  });
  const auto t0 = std::chrono::steady_clock::now();
  const auto deadline = Clock::Now() + std::chrono::seconds(20);
  while (ran.size() < 2 && q->WaitAndRun(deadline)) {
  }
  poster.join();
  EXPECT_EQ(ran, (std::vector<char>{'a', 'b'}));
  // The bound is half the 20-second deadline, so a 'b' run only when the wait expired would fail
  // here.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));

  // This thread is blocked in join while the three are posted, so all are pending when RunPending
  // starts and only their order of posting can decide the result.
  std::thread([&] {
    q->PostPaced([&] { ran.push_back('c'); });
    q->Post([&] { ran.push_back('d'); });
    q->PostPaced([&] { ran.push_back('e'); });
  }).join();
  q->RunPending();
  EXPECT_EQ(ran, (std::vector<char>{'a', 'b', 'c', 'd', 'e'}));
}

// The program's own waits: on a fixed clock they move it, also under the
// test setting; on the real clock the setting, and only its exact value,
// passes them at once.
TEST(Clock, ProgramWaitsPassAtOnceOnlyUnderTheTestSetting) {
  ASSERT_STREQ(std::getenv(kSkipProgramWaitsVariable), "1");  // every test has it
  Clock::SetDate(OleDate::FromParts(2026, 1, 2, 3, 4, 5));
  ProgramWait(std::chrono::seconds(3));
  EXPECT_EQ(Clock::NowDate().ToIsoDateTime(), "2026-01-02T03:04:08");

  Clock::UseReal();
  auto elapsed = [](std::chrono::milliseconds wait) {
    auto t0 = std::chrono::steady_clock::now();
    ProgramWait(wait);
    return std::chrono::steady_clock::now() - t0;
  };
  // Measured on the steady clock, which the platform's clock settings do not affect: ten minutes
  // must pass in under one.
  EXPECT_LT(elapsed(std::chrono::minutes(10)), std::chrono::minutes(1));
  ::setenv(kSkipProgramWaitsVariable, "yes", 1);
  // "yes" is set but is not the exact value "1", so the wait takes its real time, as it does with
  // the variable removed.
  EXPECT_GE(elapsed(std::chrono::milliseconds(30)), std::chrono::milliseconds(30));
  ::unsetenv(kSkipProgramWaitsVariable);
  EXPECT_GE(elapsed(std::chrono::milliseconds(30)), std::chrono::milliseconds(30));
}

TEST(Text, SplitLinesTakesEveryKindOfLineBreak) {
  using V = std::vector<std::string>;
  EXPECT_EQ(platform::SplitLines(""), V{""});
  EXPECT_EQ(platform::SplitLines("one"), V{"one"});
  // "\r\n" is one break, not two, and a break at the very end leaves a last empty line. Empty text
  // is likewise one empty line, not none.
  EXPECT_EQ(platform::SplitLines("a\r\nb\nc\rd\r\n"), (V{"a", "b", "c", "d", ""}));
  EXPECT_EQ(platform::SplitLines("\n\r\n"), (V{"", "", ""}));
}

// Numbers are read by a short way for plain decimals and by from_chars for
// the rest: both must give the very double a correct reading gives (the one
// from_chars gives), sign of zero included, and refuse what it refuses.
TEST(Text, ParseDoubleReadsEveryDecimalAsFromCharsDoes) {
  auto reference = [](std::string_view s) -> std::optional<double> {
    s = platform::Trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // The whole text must be used up: "12a" reads as 12 but stops before the "a", so it is
    // refused.
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
  };
  auto same = [&](const std::string& s) {
    const auto got = platform::ParseDouble(s), want = reference(s);
    ASSERT_EQ(got.has_value(), want.has_value()) << s;
    if (got) {
      // Compares bits because == would take 0.0 and -0.0 as equal, and would find a NaN different
      // from itself.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(*want)) << s;
    }
  };
  for (const char* s : {"0", "-0", "-0.0", "+0", "12.5", "-1234567.89", " 42 ", "+7.25", "5.", ".5", "-.5", "007.10",
                        "999999999999999", "9999999999999999", "0.000000000000001", "0.1", "0.3", "2.675",
                        "123456789012345.6", "1e5", "1.5E-3", "-", ".", "", "+-5", "--5", "1.2.3", "1,000", "12a",
                        "inf", "nan", "0x10", "9007199254740993", "-9007199254740993.5"})
    same(s);
  // Decimals as an answer spells them, at every length and place of the point.
  std::mt19937_64 rng(20261220);
  for (int n = 0; n < 200000; ++n) {
    // One to 18 digits, so the longest pass 2^53, beyond which a double cannot hold every whole
    // number. A point of 0 or of the full length adds no point, which mixes whole numbers in. The
    // fixed seed makes a failure repeatable.
    const int digits = 1 + int(rng() % 18), point = int(rng() % (digits + 1));
    std::string s = rng() % 4 == 0 ? "-" : "";
    for (int d = 0; d < digits; ++d) {
      if (d == point && d > 0) s += '.';
      s += char('0' + rng() % 10);
    }
    same(s);
  }
}
