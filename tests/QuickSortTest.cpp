/*
 * Checks a callback-driven stable quicksort against std::stable_sort and against a record of its
 * own calls. A probe holds the integers, and the get, set and compare callbacks reach it through
 * the opaque data pointer, so the sort never sees the array itself. The tests also follow the
 * sort's random generator, whose state is shared and carries over from one sort to the next; each
 * expectation therefore starts from a state read just before the call it measures. The later tests
 * pass the callbacks as template arguments and expect the same results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "sort/BQuickSort.h"

namespace lorvane {
namespace {

// An array of integers behind the callbacks, recording what the sort does.
struct TProbe {
  explicit TProbe(std::vector<std::intptr_t> values) : Values(std::move(values)) {}
  std::vector<std::intptr_t> Values;
  std::string Log;  // "g0 g1 ... c s0 s1 ..." with each comparison once as "c"
  std::size_t Comparisons = 0;
  bool LogCalls = false;
};

bool GetProbe(TItem& Item, void* Data, std::size_t Index) {
  auto& probe = *static_cast<TProbe*>(Data);
  // The integer itself travels in the item's bits. An item is never dereferenced and owns nothing,
  // so copying or dropping one is harmless.
  Item = reinterpret_cast<TItem>(probe.Values[Index]);
  if (probe.LogCalls) probe.Log.append("g").append(std::to_string(Index)).append(" ");
  return true;
}

bool SetProbe(void*& Data, std::size_t Index, TItem Item) {
  auto& probe = *static_cast<TProbe*>(Data);
  probe.Values[Index] = reinterpret_cast<std::intptr_t>(Item);
  if (probe.LogCalls) probe.Log.append("s").append(std::to_string(Index)).append(" ");
  return true;
}

// Compares by value / Param, so that Param > 1 makes ties.
std::int32_t CompareProbe(void* Data, std::size_t Index, TItem Item, std::int32_t Param) {
  auto& probe = *static_cast<TProbe*>(Data);
  ++probe.Comparisons;
  // A run of comparisons collapses into one "c ", because their number depends on the random
  // pivots while the phases around them do not.
  if (probe.LogCalls && !probe.Log.ends_with("c ")) probe.Log += "c ";
  // Reads the array as it stands now, so the answer fits the items fetched earlier only while
  // nothing has been set yet. Param must not be zero. With Param 10, 20 and 23 both give 2 and
  // tie.
  const std::intptr_t left = probe.Values[Index] / Param;
  const std::intptr_t right = reinterpret_cast<std::intptr_t>(Item) / Param;
  // Gives 1, 0 or -1 without subtracting the values, which could overflow.
  return (left > right) - (left < right);
}

// The expected result: stable by value / divisor in the given direction.
std::vector<std::intptr_t> Model(std::vector<std::intptr_t> values, bool ascending, std::intptr_t divisor) {
  // Descending swaps the comparison instead of reversing an ascending result, so ties keep their
  // input order both ways: {11, 10} with divisor 10 stays {11, 10} in either direction.
  std::stable_sort(values.begin(), values.end(), [&](std::intptr_t a, std::intptr_t b) {
    return ascending ? a / divisor < b / divisor : a / divisor > b / divisor;
  });
  return values;
}

bool Sort(TProbe& probe, bool ascending, std::int32_t param = 1) {
  return StableQuickSort(&probe, probe.Values.size(), ascending, GetProbe, SetProbe, CompareProbe, param);
}

TEST(StableQuickSort, RefusedCallsTouchNothing) {
  TProbe probe{{3, 1, 2}};
  probe.LogCalls = true;
  const std::uint32_t state = QuickSortRandomState();

  EXPECT_FALSE(StableQuickSort(nullptr, 3, true, GetProbe, SetProbe, CompareProbe, 1));
  EXPECT_FALSE(StableQuickSort(&probe, 0, true, GetProbe, SetProbe, CompareProbe, 1));
  // A single item is refused like an empty array: the result is false although there is nothing
  // left to order.
  EXPECT_FALSE(StableQuickSort(&probe, 1, true, GetProbe, SetProbe, CompareProbe, 1));
  EXPECT_FALSE(StableQuickSort(&probe, 3, true, nullptr, SetProbe, CompareProbe, 1));
  EXPECT_FALSE(StableQuickSort(&probe, 3, true, GetProbe, nullptr, CompareProbe, 1));
  EXPECT_FALSE(StableQuickSort(&probe, 3, true, GetProbe, SetProbe, nullptr, 1));

  EXPECT_EQ(probe.Log, "");
  EXPECT_EQ(probe.Values, (std::vector<std::intptr_t>{3, 1, 2}));
  EXPECT_EQ(QuickSortRandomState(), state) << "a refused call draws nothing";
}

TEST(StableQuickSort, GetsAllThenComparesThenSetsAll) {
  TProbe probe{{5, 3, 9, 1}};
  probe.LogCalls = true;

  ASSERT_TRUE(Sort(probe, true));

  // Every get precedes the first comparison and every set follows the last. A set among the
  // comparisons would change the values that CompareProbe reads.
  EXPECT_EQ(probe.Log, "g0 g1 g2 g3 c s0 s1 s2 s3 ");
  EXPECT_EQ(probe.Values, (std::vector<std::intptr_t>{1, 3, 5, 9}));
}

TEST(StableQuickSort, DrawsOncePerItemFromTheSharedGenerator) {
  std::uint32_t expected = QuickSortRandomState();
  TProbe probe{{4, 2, 7, 7, 1}};

  ASSERT_TRUE(Sort(probe, false));

  // One step of the generator, wrapping modulo 2^32 in unsigned arithmetic: state 0 goes to 1,
  // then to 134775814. Five items take five steps, whatever the ties or the direction.
  for (std::size_t draw = 0; draw < probe.Values.size(); ++draw) expected = expected * 134775813u + 1u;
  EXPECT_EQ(QuickSortRandomState(), expected);
}

TEST(StableQuickSort, SmallInputsInBothDirections) {
  const struct {
    std::vector<std::intptr_t> Input;
    std::int32_t Divisor;
  } cases[] = {
      {{1, 2}, 1},
      {{2, 1}, 1},
      {{10, 11}, 10},
      {{11, 10}, 10},  // two items, different and tied
      {{2, 1, 3}, 1},
      {{2, 3, 1}, 1},
      {{3, 1, 2}, 1},          // three items, every pivot place
      {{20, 21, 22, 23}, 10},  // all equal
  };
  for (const auto& c : cases) {
    for (const bool ascending : {true, false}) {
      TProbe probe{c.Input};
      ASSERT_TRUE(Sort(probe, ascending, c.Divisor));
      EXPECT_EQ(probe.Values, Model(c.Input, ascending, c.Divisor))
          << "ascending=" << ascending << " divisor=" << c.Divisor << " first=" << c.Input.front();
    }
  }
}

TEST(StableQuickSort, MatchesStableSortOnRandomInputsWithTies) {
  // The fixed seed repeats the same inputs on every run, so a failure can be reproduced.
  std::mt19937 random(12345);
  for (const std::size_t count : {2u, 3u, 7u, 50u, 1000u, 5000u}) {
    for (const std::int32_t divisor : {1, 10, 1000}) {
      std::vector<std::intptr_t> input(count);
      // Distinct values (the position is the low digits) whose quotient ties.
      for (std::size_t i = 0; i < count; ++i) {
        // The position stays below 100000 and so never reaches the quotient. A draw of 37 at
        // position 12 gives 3700012, which divides to 37, 3 and 0 for the three divisors; with the
        // last one all items tie and the output must equal the input.
        input[i] = static_cast<std::intptr_t>(random() % 100) * 100000 + static_cast<std::intptr_t>(i);
      }
      for (const bool ascending : {true, false}) {
        TProbe probe{input};
        ASSERT_TRUE(Sort(probe, ascending, divisor * 100000));
        EXPECT_EQ(probe.Values, Model(input, ascending, divisor * 100000))
            << "count=" << count << " divisor=" << divisor << " ascending=" << ascending;
      }
    }
  }
}

TEST(StableQuickSort, SameResultWhateverTheGeneratorState) {
  std::vector<std::intptr_t> input(300);
  for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<std::intptr_t>((i * 7919) % 13);
  TProbe first{input};
  // This sort advances the shared generator by 300 draws, so the second one starts from another
  // state and may choose other pivots.
  ASSERT_TRUE(Sort(first, false));
  TProbe second{input};
  ASSERT_TRUE(Sort(second, false));

  EXPECT_EQ(first.Values, second.Values);
  EXPECT_EQ(first.Values, Model(input, false, 1));
}

TEST(StableQuickSort, PresortedReversedAndEqualInputsStayNearNLogN) {
  constexpr std::size_t count = 4000;
  // About 191,000 comparisons for 4000 items, where comparing every pair would take about 8
  // million. A pivot choice that degrades on any of these inputs goes past the bound.
  const double bound = 4.0 * count * std::log2(static_cast<double>(count));
  std::vector<std::intptr_t> sorted(count), reversed(count), equal(count, 7);
  for (std::size_t i = 0; i < count; ++i) {
    sorted[i] = static_cast<std::intptr_t>(i);
    reversed[i] = static_cast<std::intptr_t>(count - i);
  }
  for (const auto* input : {&sorted, &reversed, &equal}) {
    for (const bool ascending : {true, false}) {
      TProbe probe{*input};
      ASSERT_TRUE(Sort(probe, ascending));
      EXPECT_LT(static_cast<double>(probe.Comparisons), bound) << "ascending=" << ascending;
      EXPECT_EQ(probe.Values, Model(*input, ascending, 1));
    }
  }
}

TEST(StableQuickSort, CallbacksFixedWhenCompiledSortTheSameWay) {
  std::mt19937 random(777);
  for (const std::size_t count : {2u, 5u, 300u}) {
    std::vector<std::intptr_t> input(count);
    for (std::intptr_t& value : input) value = static_cast<std::intptr_t>(random() % 17);
    for (const bool ascending : {true, false}) {
      TProbe atRunTime{input};
      TProbe atCompileTime{input};
      atRunTime.LogCalls = atCompileTime.LogCalls = true;
      ASSERT_TRUE(Sort(atRunTime, ascending, 3));
      // Read between the two sorts, so that only the second one's draws are counted.
      std::uint32_t expectedState = QuickSortRandomState();
      for (std::size_t draw = 0; draw < count; ++draw) expectedState = expectedState * 134775813u + 1u;

      // The inner parentheses keep the commas of the template argument list from splitting the
      // macro's argument.
      ASSERT_TRUE((StableQuickSort<GetProbe, SetProbe, CompareProbe>(&atCompileTime, count, ascending, 3)));

      EXPECT_EQ(atCompileTime.Values, atRunTime.Values) << "count=" << count << " ascending=" << ascending;
      EXPECT_EQ(atCompileTime.Log, atRunTime.Log);
      EXPECT_EQ(QuickSortRandomState(), expectedState) << "one draw per item from the shared generator";
    }
  }
  TProbe lone{{1}};
  EXPECT_FALSE((StableQuickSort<GetProbe, SetProbe, CompareProbe>(&lone, 1, true, 1)));
  EXPECT_FALSE((StableQuickSort<GetProbe, SetProbe, CompareProbe>(nullptr, 3, true, 1)));
}

// Compares as CompareProbe does, without counting, so that two threads may
// call it at once.
std::int32_t CompareProbeValues(void* Data, std::size_t Index, TItem Item, std::int32_t Param) {
  const auto& probe = *static_cast<const TProbe*>(Data);
  const std::intptr_t left = probe.Values[Index] / Param;
  // Must keep the same quotient rule as CompareProbe, since the two results are compared below.
  const std::intptr_t right = reinterpret_cast<std::intptr_t>(Item) / Param;
  return (left > right) - (left < right);
}

// Enough items that the parts of a partition are sorted on two cores where
// the machine has them: the same result as on one, and the same draws.
TEST(StableQuickSort, TwoCoresSortAsOneDoes) {
  std::mt19937 random(2024);
  std::vector<std::intptr_t> input(300000);
  // Divided by 7, the values 0 to 4999 fall into 715 groups of some 420 items each. Members of a
  // group can still differ, so a tie put in the wrong order shows.
  for (std::intptr_t& value : input) value = static_cast<std::intptr_t>(random() % 5000);
  for (const bool ascending : {true, false}) {
    TProbe oneCore{input};
    TProbe twoCores{input};
    // CompareProbe changes the probe's counter without any locking, so this sort relies on its
    // comparisons not running at the same time.
    ASSERT_TRUE(Sort(oneCore, ascending, 7));
    const std::uint32_t before = QuickSortRandomState();

    ASSERT_TRUE((StableQuickSort<GetProbe, SetProbe, CompareProbeValues>(&twoCores, input.size(), ascending, 7)));

    EXPECT_TRUE(twoCores.Values == oneCore.Values) << "ascending=" << ascending;
    EXPECT_TRUE(twoCores.Values == Model(input, ascending, 7)) << "ascending=" << ascending;
    std::uint32_t expectedState = before;
    for (std::size_t draw = 0; draw < input.size(); ++draw) expectedState = expectedState * 134775813u + 1u;
    EXPECT_EQ(QuickSortRandomState(), expectedState);
  }
}

}  // namespace
}  // namespace lorvane
