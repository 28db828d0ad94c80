#include "sort/DistinctTexts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <new>

namespace lorvane {

namespace {

// A table grows as texts come, so a column of a few rows (a piece of a
// file of very long rows, sorted by each of its many columns) starts small.
constexpr std::size_t InitialSlots = 16;
constexpr std::size_t LargestInitialSlots = std::size_t{1} << 20;

std::uint32_t TagOf(std::size_t hash) { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(hash) >> 32); }

// A first guess at how often a column's values repeat, to size the table.
constexpr std::size_t ExpectedRepeats = 16;
// The rows looked at before the table is sized for the whole column.
constexpr std::size_t SampleRows = 4096;

// How many rows ahead the lookup of a row's text is prepared.
constexpr std::size_t LookAhead = 8;

// Real columns favour some values, which makes the estimate below low.
constexpr std::size_t EstimateMargin = 5;

// How many distinct texts a column of `rows` rows may hold, from a sample
// of its first rows in which `repeats` rows repeated an earlier text: among
// n equally likely values, s rows repeat about s²/2n times.
std::size_t EstimateDistinct(std::size_t rows, std::size_t repeats) {
  if (repeats == 0) return rows;
  return std::min(rows, EstimateMargin * SampleRows * SampleRows / (2 * repeats));
}

// A column whose first rows repeat no value at all is taken to be a column of
// codes, ids or names that are all distinct: looking each row up in a table
// of the texts seen would find nothing, at the cost of a cache miss a row and
// of the table's memory. Each row's text is then its own, and the few equal
// texts there may be get equal ranks all the same, from their equal keys.
TColumnTexts EveryRowItsOwnText(const TRowTable& rows, std::int64_t column) {
  TColumnTexts collected;
  collected.TextOfRow.resize(rows.size());
  collected.Texts.resize(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    collected.TextOfRow[r] = static_cast<std::uint32_t>(r);
    collected.Texts[r] = rows.Fields(r)[column];
  }
  return collected;
}

}  // namespace

std::optional<TColumnTexts> CollectColumnTexts(const TRowTable& rows, std::int64_t column, TProgress* progress,
                                               TRowTexts rowTexts) {
  // Ids are 32-bit: more rows than that would need far more memory than
  // the document alone already takes, so it is reported the same way.
  if (rows.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  TColumnTexts collected;
  // Room for the sample first: a column found distinct needs no more.
  collected.TextOfRow.reserve(std::min(rows.size(), SampleRows));
  TDistinctTexts distinct(rows.size() / ExpectedRepeats);
  TProgressTicker ticker(progress, RowsPerReport);
  // The texts of the rows a few places on, hashed and their slots asked for
  // while the rows before them are looked up.
  std::array<std::pair<std::string_view, std::size_t>, LookAhead> ahead;
  const auto hashed = [&](std::size_t r) {
    const std::string_view text = rows.Fields(r)[column];
    const std::size_t hash = TDistinctTexts::Hash(text);
    distinct.Prefetch(hash);
    return std::make_pair(text, hash);
  };
  for (std::size_t r = 0; r < std::min(LookAhead, rows.size()); ++r) ahead[r] = hashed(r);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto [text, hash] = ahead[r % LookAhead];
    if (r + LookAhead < rows.size()) ahead[r % LookAhead] = hashed(r + LookAhead);
    collected.TextOfRow.push_back(distinct.IdOf(text, hash));
    if (r + 1 == SampleRows && rows.size() > 4 * SampleRows) {
      const std::size_t repeats = SampleRows - distinct.Count();
      if (repeats == 0) {
        if (rowTexts == TRowTexts::Listed) {
          collected = EveryRowItsOwnText(rows, column);
        } else {
          collected = TColumnTexts{};
          collected.OneTextARow = true;
        }
        return Advance(progress, static_cast<std::int64_t>(rows.size())) ? std::make_optional(std::move(collected))
                                                                         : std::nullopt;
      }
      collected.TextOfRow.reserve(rows.size());
      distinct.Expect(EstimateDistinct(rows.size(), repeats));
    }
    if (!ticker.Tick(static_cast<std::int64_t>(r))) return std::nullopt;
  }
  collected.Texts = distinct.TakeTexts();
  // The room was made for an estimate that is meant to be high; the texts
  // stay while the column is ranked, so the room left over would too.
  collected.Texts.shrink_to_fit();
  return collected;
}

TDistinctTexts::TDistinctTexts(std::size_t expectedTexts) {
  const std::size_t slots = std::bit_ceil(std::clamp(expectedTexts, InitialSlots, LargestInitialSlots));
  FSlots.assign(slots, TSlot{});
  FMask = slots - 1;
}

std::uint32_t TDistinctTexts::IdOf(std::string_view text, std::size_t hash) {
  const std::uint32_t tag = TagOf(hash);
  for (std::size_t slot = hash & FMask;; slot = (slot + 1) & FMask) {
    const TSlot entry = FSlots[slot];
    if (entry.Id == 0) {
      const auto id = static_cast<std::uint32_t>(FTexts.size());
      FSlots[slot] = TSlot{id + 1, tag};
      FTexts.push_back(text);
      // Kept at most half full, so that probe runs stay short.
      if (FTexts.size() * 2 > FSlots.size()) Rehash(FSlots.size() * 2);
      return id;
    }
    if (entry.Tag == tag && FTexts[entry.Id - 1] == text) return entry.Id - 1;
  }
}

void TDistinctTexts::Expect(std::size_t texts) {
  FTexts.reserve(texts);
  if (texts * 2 > FSlots.size()) Rehash(std::bit_ceil(texts * 2));
}

void TDistinctTexts::Rehash(std::size_t slots) {
  FSlots.assign(slots, TSlot{});
  FMask = FSlots.size() - 1;
  // Each text is hashed again: keeping the hashes would take 8 bytes a text
  // for a table that grows seldom once sized from a sample.
  for (std::uint32_t id = 0; id < FTexts.size(); ++id) {
    const std::size_t hash = Hash(FTexts[id]);
    std::size_t slot = hash & FMask;
    while (FSlots[slot].Id != 0) slot = (slot + 1) & FMask;
    FSlots[slot] = TSlot{id + 1, TagOf(hash)};
  }
}

}  // namespace lorvane
