/*
 * Collects a column's texts by id, then turns them into collation keys or into ranks, one entry a
 * row. Both public functions start with CollectTexts, which begins the phase and fills the first
 * half of the progress; keying or ranking then fills the second half through ReportKeyed. A cancel
 * at either stage surfaces as an empty optional or a false result, and the caller gets an empty
 * value.
 */
#include "sort/ColumnRanks.h"

#include <optional>
#include <span>
#include <string_view>

#include "sort/DistinctTexts.h"
#include "sort/TextRanks.h"

namespace lorvane {

namespace {

// Begins the Ranking phase of `column` and reports its first half, the
// rows looked at; nothing once cancelled.
std::optional<TColumnTexts> CollectTexts(const TRowTable& rows, std::int64_t column, TProgress* progress,
                                         TRowTexts rowTexts = TRowTexts::Listed) {
  if (!BeginPhase(progress, TPhase::Ranking, 2 * static_cast<std::int64_t>(rows.size()),
                  static_cast<std::int32_t>(column))) {
    return std::nullopt;
  }
  return CollectColumnTexts(rows, column, progress, rowTexts);
}

// Reports the second half of the Ranking phase, `share` of the texts keyed.
bool ReportKeyed(TProgress* progress, std::size_t rowCount, double share) {
  // With 1000 rows and a share of 0.25 this reports 1250 of the phase's 2000.
  const auto rows = static_cast<double>(rowCount);
  return Advance(progress, static_cast<std::int64_t>(rows + share * rows));
}

}  // namespace

TColumnKeys KeyColumn(const TRowTable& rows, std::int64_t column, const TCollator& collator, TProgress* progress) {
  std::optional<TColumnTexts> collected = CollectTexts(rows, column, progress);
  if (!collected) return {};
  const TLargeVector<std::string_view>& texts = collected->Texts;
  TColumnKeys keys;
  keys.TextOfRow = std::move(collected->TextOfRow);
  keys.Offsets.reserve(texts.size() + 1);
  // Key i runs from Offsets[i] to Offsets[i + 1], so the leading 0 must be there before the first
  // key is appended.
  keys.Offsets.push_back(0);
  const auto reportKeyed = [&](std::size_t done) {
    return ReportKeyed(progress, rows.size(), static_cast<double>(done) / static_cast<double>(texts.size()));
  };
  if (!AppendSortKeysInBatches(texts, collator, keys.Bytes, keys.Offsets, reportKeyed)) return {};
  for (std::uint32_t id = 0; id < texts.size(); ++id) keys.AllKeyed = keys.AllKeyed && keys.Keyed(id);
  return keys;
}

TColumnRanks RankColumn(const TRowTable& rows, std::int64_t column, const TCollator& collator, TProgress* progress) {
  std::optional<TColumnTexts> collected = CollectTexts(rows, column, progress, TRowTexts::Lent);
  if (!collected) return {};
  const auto report = [&](double share) { return ReportKeyed(progress, rows.size(), share); };
  // Lent texts leave both lists empty, so this case must read the rows themselves and return
  // before the lookup by id below.
  if (collected->OneTextARow) {
    std::optional<TTextRanks> textRanks = RankColumnTexts(rows, column, collator, report);
    if (!textRanks) return {};
    return {std::move(textRanks->OfText), textRanks->Largest};
  }
  const std::optional<TTextRanks> textRanks = RankTexts(collected->Texts, collator, report);
  if (!textRanks) return {};
  // The ids are overwritten by their ranks in place, which spares a second array of one entry a
  // row.
  TLargeVector<std::uint32_t> ranks = std::move(collected->TextOfRow);
  for (std::uint32_t& entry : ranks) entry = textRanks->OfText[entry];
  return {std::move(ranks), textRanks->Largest};
}

}  // namespace lorvane
