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

// After this many texts in a row from one group, the merge looks for the
// end of that group's stretch by doubling steps instead of text by text.
constexpr std::size_t GallopAfter = 8;

// The first place from `from` on in `ids`, which are in order, whose text is
// not `before`, for a predicate that holds for a first stretch of them:
// steps of 1, 2, 4... past the stretch, then halving back to its end, so a
// long stretch costs comparisons by its logarithm.
template <class TBefore>
std::size_t EndOfStretch(const std::vector<std::uint32_t>& ids, std::size_t from, const TBefore& before) {
  std::size_t step = 1;
  std::size_t known = from;  // every place before it holds
  while (from + step - 1 < ids.size() && before(ids[from + step - 1])) {
    known = from + step;
    step *= 2;
  }
  const auto last = ids.begin() + static_cast<std::ptrdiff_t>(std::min(from + step - 1, ids.size()));
  return static_cast<std::size_t>(std::partition_point(ids.begin() + static_cast<std::ptrdiff_t>(known), last, before) -
                                  ids.begin());
}

// Ranks the texts of two groups, each in order, merging them by the
// collator; a text shares the rank of the one before it where they are equal.
// A group whose texts come in long stretches between the other's (a few
// ASCII texts that the collation puts after all the Han ones) is merged
// with few comparisons.
TTextRanks MergeRanks(const TOrderedTexts& first, const TOrderedTexts& second, std::size_t textCount,
                      std::span<const std::string_view> texts, const TCollator& collator) {
  TTextRanks ranks;
  ranks.OfText.resize(textCount);
  const TOrderedTexts* previousGroup = nullptr;
  std::uint32_t previous = 0;
  // Ranks the texts of `group` from `place` up to `end`, and moves `place` there.
  const auto take = [&](const TOrderedTexts& group, std::size_t& place, std::size_t end) {
    for (; place < end; ++place) {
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
    }
  };
  // A tie goes to the first group, as a stable merge of the two would.
  const auto firstComesFirst = [&](std::uint32_t a, std::uint32_t b) {
    return collator.Compare(texts[a], texts[b]) <= 0;
  };
  std::size_t a = 0;
  std::size_t b = 0;
  std::size_t streak = 0;
  bool streakOfFirst = false;
  while (a < first.Ids.size() && b < second.Ids.size()) {
    if (streak >= GallopAfter) {
      if (streakOfFirst) {
        const std::uint32_t head = second.Ids[b];
        take(first, a, EndOfStretch(first.Ids, a, [&](std::uint32_t id) { return firstComesFirst(id, head); }));
      } else {
        const std::uint32_t head = first.Ids[a];
        take(second, b, EndOfStretch(second.Ids, b, [&](std::uint32_t id) { return !firstComesFirst(head, id); }));
      }
      streak = 0;
      continue;
    }
    const bool takeFirst = firstComesFirst(first.Ids[a], second.Ids[b]);
    streak = takeFirst == streakOfFirst ? streak + 1 : 1;
    streakOfFirst = takeFirst;
    if (takeFirst) {
      take(first, a, a + 1);
    } else {
      take(second, b, b + 1);
    }
  }
  take(first, a, first.Ids.size());
  take(second, b, second.Ids.size());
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
