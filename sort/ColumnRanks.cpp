#include "sort/ColumnRanks.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <string_view>

#include "sort/DistinctTexts.h"
#include "sort/TextRanks.h"

namespace lorvane {

namespace {

// A first guess at how often a column's values repeat, to size the table.
constexpr std::size_t ExpectedRepeats = 16;
// The rows looked at before the table is sized for the whole column.
constexpr std::size_t SampleRows = 4096;

// How many rows ahead the lookup of a row's text is prepared.
constexpr std::size_t LookAhead = 8;

// Real columns favour some values, which makes the estimate below low.
constexpr std::size_t EstimateMargin = 8;

// How many distinct texts a column of `rows` rows may hold, from a sample
// of its first rows in which `repeats` rows repeated an earlier text: among
// n equally likely values, s rows repeat about s²/2n times.
std::size_t EstimateDistinct(std::size_t rows, std::size_t repeats) {
  if (repeats == 0) return rows;
  return std::min(rows, EstimateMargin * SampleRows * SampleRows / (2 * repeats));
}

// A column's texts by id, and the id of each row's text. The texts are
// distinct, except in a column found to hold nothing but distinct values,
// where each row is its own text (see EveryRowItsOwnText).
struct TColumnTexts {
  TLargeVector<std::uint32_t> TextOfRow;
  std::vector<std::string_view> Texts;
};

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
    collected.Texts[r] = rows[r].Fields[column];
  }
  return collected;
}

// Reports the first half of the Ranking phase; nothing once cancelled.
std::optional<TColumnTexts> CollectTexts(const TRowTable& rows, std::int64_t column, TProgress* progress) {
  // Ids are 32-bit: more rows than that would need far more memory than
  // the document alone already takes, so it is reported the same way.
  if (rows.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  if (!BeginPhase(progress, TPhase::Ranking, 2 * static_cast<std::int64_t>(rows.size()),
                  static_cast<std::int32_t>(column))) {
    return std::nullopt;
  }
  TColumnTexts collected;
  collected.TextOfRow.resize(rows.size());
  TDistinctTexts distinct(rows.size() / ExpectedRepeats);
  TProgressTicker ticker(progress, RowsPerReport);
  // The texts of the rows a few places on, hashed and their slots asked for
  // while the rows before them are looked up.
  std::array<std::pair<std::string_view, std::size_t>, LookAhead> ahead;
  const auto hashed = [&](std::size_t r) {
    const std::string_view text = rows[r].Fields[column];
    const std::size_t hash = TDistinctTexts::Hash(text);
    distinct.Prefetch(hash);
    return std::make_pair(text, hash);
  };
  for (std::size_t r = 0; r < std::min(LookAhead, rows.size()); ++r) ahead[r] = hashed(r);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto [text, hash] = ahead[r % LookAhead];
    if (r + LookAhead < rows.size()) ahead[r % LookAhead] = hashed(r + LookAhead);
    collected.TextOfRow[r] = distinct.IdOf(text, hash);
    if (r + 1 == SampleRows && rows.size() > 4 * SampleRows) {
      const std::size_t repeats = SampleRows - distinct.Count();
      if (repeats == 0) {
        collected = EveryRowItsOwnText(rows, column);
        return Advance(progress, static_cast<std::int64_t>(rows.size())) ? std::make_optional(std::move(collected))
                                                                         : std::nullopt;
      }
      distinct.Expect(EstimateDistinct(rows.size(), repeats));
    }
    if (!ticker.Tick(static_cast<std::int64_t>(r))) return std::nullopt;
  }
  collected.Texts = distinct.TakeTexts();
  return collected;
}

// Reports the second half of the Ranking phase, `share` of the texts keyed.
bool ReportKeyed(TProgress* progress, std::size_t rowCount, double share) {
  const auto rows = static_cast<double>(rowCount);
  return Advance(progress, static_cast<std::int64_t>(rows + share * rows));
}

}  // namespace

TColumnKeys KeyColumn(const TRowTable& rows, std::int64_t column, const TCollator& collator, TProgress* progress) {
  std::optional<TColumnTexts> collected = CollectTexts(rows, column, progress);
  if (!collected) return {};
  const std::vector<std::string_view>& texts = collected->Texts;
  TColumnKeys keys;
  keys.TextOfRow = std::move(collected->TextOfRow);
  keys.Offsets.reserve(texts.size() + 1);
  keys.Offsets.push_back(0);
  const auto reportKeyed = [&](std::size_t done) {
    return ReportKeyed(progress, rows.size(), static_cast<double>(done) / static_cast<double>(texts.size()));
  };
  if (!AppendSortKeysInBatches(texts, collator, keys.Bytes, keys.Offsets, reportKeyed)) return {};
  for (std::uint32_t id = 0; id < texts.size(); ++id) keys.AllKeyed = keys.AllKeyed && keys.Keyed(id);
  return keys;
}

TColumnRanks RankColumn(const TRowTable& rows, std::int64_t column, const TCollator& collator, TProgress* progress) {
  std::optional<TColumnTexts> collected = CollectTexts(rows, column, progress);
  if (!collected) return {};
  const std::optional<TTextRanks> textRanks =
      RankTexts(collected->Texts, collator, [&](double share) { return ReportKeyed(progress, rows.size(), share); });
  if (!textRanks) return {};
  TLargeVector<std::uint32_t> ranks = std::move(collected->TextOfRow);
  for (std::uint32_t& entry : ranks) entry = textRanks->OfText[entry];
  return {std::move(ranks), textRanks->Largest};
}

}  // namespace lorvane
