#include "sort/TextRanks.h"

#include <algorithm>
#include <cstring>

namespace lorvane {

namespace {

constexpr std::size_t PrefixBytes = sizeof(std::uint64_t);
// Keys are made this many texts at a time, each batch on every processor,
// with a report between batches.
constexpr std::size_t TextsPerBatch = std::size_t{1} << 16;
// Below this many texts, making the ASCII table costs more than it saves.
constexpr std::size_t AsciiKeyMinimum = 4096;

// A group of texts with a key each, back to back. ICU's collation keys are
// final: equal keys are equal texts, and only a text too long for a key
// (an empty one) is left to the collator. The ASCII keys are not: texts
// whose keys are equal are left to the collator.
struct TKeyedTexts {
  explicit TKeyedTexts(bool keysAreFinal) : KeysAreFinal(keysAreFinal) {}

  bool KeysAreFinal;
  std::vector<std::uint32_t> Ids;
  std::vector<std::uint8_t> Bytes;
  std::vector<std::size_t> Ends;

  std::size_t Begin(std::size_t k) const { return k == 0 ? 0 : Ends[k - 1]; }
  std::size_t Length(std::size_t k) const { return Ends[k] - Begin(k); }
  bool Unkeyed(std::size_t k) const { return KeysAreFinal && Length(k) == 0; }

  // The key's first bytes as one number that orders as they do bytewise; a
  // shorter key is padded with zero bytes, which keeps shorter-first order.
  std::uint64_t Prefix(std::size_t k) const {
    std::uint64_t prefix = 0;
    const std::size_t length = Length(k);
    const std::uint8_t* key = Bytes.data() + Begin(k);
    for (std::size_t i = 0; i < PrefixBytes; ++i) prefix = prefix << 8 | (i < length ? key[i] : 0u);
    return prefix;
  }

  // Bytewise order of two keys, the shorter first on a common prefix.
  int CompareKeys(std::size_t a, std::size_t b) const {
    const std::size_t lengthA = Length(a);
    const std::size_t lengthB = Length(b);
    const int common = std::memcmp(Bytes.data() + Begin(a), Bytes.data() + Begin(b), std::min(lengthA, lengthB));
    if (common != 0) return common;
    return (lengthA > lengthB) - (lengthA < lengthB);
  }
};

// One group's texts in the collator's order, each with whether it is equal
// to the one before it in the group.
struct TOrderedTexts {
  std::vector<std::uint32_t> Ids;
  std::vector<bool> SameAsBefore;
};

TOrderedTexts OrderGroup(const TKeyedTexts& group, std::span<const std::string_view> texts, const TCollator& collator) {
  struct TEntry {
    std::uint64_t Prefix;
    std::uint32_t K;  // the text's place in the group
  };
  std::vector<TEntry> entries(group.Ids.size());
  for (std::size_t k = 0; k < entries.size(); ++k) entries[k] = {group.Prefix(k), static_cast<std::uint32_t>(k)};
  const auto byCollator = [&](const TEntry& a, const TEntry& b) {
    return collator.Compare(texts[group.Ids[a.K]], texts[group.Ids[b.K]]);
  };
  const auto compare = [&](const TEntry& a, const TEntry& b) {
    if (group.Unkeyed(a.K) || group.Unkeyed(b.K)) return byCollator(a, b);
    if (a.Prefix != b.Prefix) return a.Prefix < b.Prefix ? -1 : 1;
    const int byKey = group.CompareKeys(a.K, b.K);
    return byKey != 0 || group.KeysAreFinal ? byKey : byCollator(a, b);
  };
  std::sort(entries.begin(), entries.end(), [&](const TEntry& a, const TEntry& b) { return compare(a, b) < 0; });

  TOrderedTexts ordered;
  ordered.Ids.reserve(entries.size());
  ordered.SameAsBefore.reserve(entries.size());
  for (std::size_t k = 0; k < entries.size(); ++k) {
    ordered.Ids.push_back(group.Ids[entries[k].K]);
    ordered.SameAsBefore.push_back(k > 0 && compare(entries[k], entries[k - 1]) == 0);
  }
  return ordered;
}

// Ranks the texts of two groups, each in order, merging them by the
// collator; a text shares the rank of the one before it where they are equal.
TTextRanks MergeRanks(const TOrderedTexts& first, const TOrderedTexts& second, std::size_t textCount,
                      std::span<const std::string_view> texts, const TCollator& collator) {
  TTextRanks ranks;
  ranks.OfText.resize(textCount);
  std::size_t a = 0;
  std::size_t b = 0;
  const TOrderedTexts* previousGroup = nullptr;
  std::uint32_t previous = 0;
  while (a < first.Ids.size() || b < second.Ids.size()) {
    const bool takeFirst = b == second.Ids.size() ||
                           (a < first.Ids.size() && collator.Compare(texts[first.Ids[a]], texts[second.Ids[b]]) <= 0);
    const TOrderedTexts& group = takeFirst ? first : second;
    std::size_t& place = takeFirst ? a : b;
    const std::uint32_t id = group.Ids[place];
    if (previousGroup != nullptr) {
      // Within a group the order already says; across them, the collator.
      const bool same =
          previousGroup == &group ? group.SameAsBefore[place] : collator.Compare(texts[previous], texts[id]) == 0;
      if (!same) ++ranks.Largest;
    }
    ranks.OfText[id] = ranks.Largest;
    previousGroup = &group;
    previous = id;
    ++place;
  }
  return ranks;
}

}  // namespace

bool AppendSortKeysInBatches(std::span<const std::string_view> texts, const TCollator& collator,
                             std::vector<std::uint8_t>& keys, std::vector<std::size_t>& ends,
                             const std::function<bool(std::size_t keyed)>& keyed) {
  for (std::size_t first = 0; first < texts.size(); first += TextsPerBatch) {
    const std::size_t count = std::min(TextsPerBatch, texts.size() - first);
    collator.AppendSortKeys(texts.subspan(first, count), keys, ends);
    if (!keyed(first + count)) return false;
  }
  return true;
}

std::optional<TTextRanks> RankTexts(std::span<const std::string_view> texts, const TCollator& collator,
                                    const TKeyingReport& report) {
  TKeyedTexts ascii(false);
  TKeyedTexts keyed(true);
  std::vector<std::string_view> keyedTexts;
  const TAsciiPrimaries* primaries = texts.size() >= AsciiKeyMinimum ? collator.AsciiPrimaries() : nullptr;
  if (primaries != nullptr) {
    std::size_t bytes = 0;
    for (const std::string_view text : texts) bytes += text.size();
    ascii.Bytes.reserve(bytes);
    ascii.Ids.reserve(texts.size());
    ascii.Ends.reserve(texts.size());
  }
  for (std::uint32_t id = 0; id < texts.size(); ++id) {
    const std::string_view text = texts[id];
    if (primaries != nullptr && text.size() <= collator.Limits().MaxKeyedBytes &&
        primaries->AppendKey(text, ascii.Bytes)) {
      ascii.Ids.push_back(id);
      ascii.Ends.push_back(ascii.Bytes.size());
    } else {
      keyed.Ids.push_back(id);
      keyedTexts.push_back(text);
    }
  }
  const auto reportKeyed = [&](std::size_t done) {
    return report(static_cast<double>(ascii.Ids.size() + done) / static_cast<double>(texts.size()));
  };
  if (!AppendSortKeysInBatches(keyedTexts, collator, keyed.Bytes, keyed.Ends, reportKeyed) || !report(1.0)) {
    return std::nullopt;
  }
  return MergeRanks(OrderGroup(ascii, texts, collator), OrderGroup(keyed, texts, collator), texts.size(), texts,
                    collator);
}

}  // namespace lorvane
