#include "sort/TextRanks.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace lorvane {

namespace {

// A key's bytes are sorted by this many at a time, which with how many
// bytes follow them make one 64-bit word (see TEntry).
constexpr std::size_t PrefixBytes = sizeof(std::uint64_t) - 1;
// Keys that still tie this deep are ordered by comparing their bytes, not by
// taking more at a time: a few long keys alike for thousands of bytes
// would otherwise take as many rounds.
constexpr std::size_t DeepestPrefix = 8 * PrefixBytes;
// Keys are made this many texts at a time, each batch on every processor,
// with a report between batches.
constexpr std::size_t TextsPerBatch = std::size_t{1} << 16;
// How much more room than the first batch's keys ask for the keys of all.
constexpr double KeyRoomMargin = 1.1;
// Below this many texts, making the ASCII table costs more than it saves.
constexpr std::size_t AsciiKeyMinimum = 4096;
// Below this many texts that are not ASCII, so does the table of characters.
constexpr std::size_t CharacterKeyMinimum = 32768;

// PrefixBytes of a key from some depth on, as one number that orders as
// they do bytewise (zero bytes past the key's end), and how many bytes the
// key has from there, PrefixBytes + 1 standing for more.
struct TKeyPart {
  std::uint64_t Prefix;
  std::size_t Rest;
};

// A group of texts with a key each, back to back. ICU's collation keys are
// final: equal keys are equal texts. The ASCII keys are not: texts whose
// keys are equal are left to the collator.
struct TKeyedTexts {
  explicit TKeyedTexts(bool keysAreFinal) : KeysAreFinal(keysAreFinal) {}

  bool KeysAreFinal;
  TLargeVector<std::uint32_t> Ids;
  TLargeVector<std::uint8_t> Bytes;
  TLargeVector<std::size_t> Ends;

  // Makes room for `texts` texts whose keys take `bytes` in all.
  void Reserve(std::size_t texts, std::size_t bytes) {
    Bytes.reserve(bytes);
    Ids.reserve(texts);
    Ends.reserve(texts);
  }
  // Records text `id`, whose key has just been appended to Bytes.
  void Keyed(std::uint32_t id) {
    Ids.push_back(id);
    Ends.push_back(Bytes.size());
  }

  std::size_t Begin(std::size_t k) const { return k == 0 ? 0 : Ends[k - 1]; }
  std::size_t Length(std::size_t k) const { return Ends[k] - Begin(k); }

  // The key's bytes from `depth` on, the first PrefixBytes of them as one
  // number that orders as they do bytewise; a key that ends sooner is
  // padded with zero bytes.
  std::uint64_t Prefix(std::size_t k, std::size_t depth) const {
    const std::size_t length = Length(k);
    const std::uint8_t* key = Bytes.data() + Begin(k);
    std::uint64_t prefix = 0;
    if (depth + sizeof(prefix) <= length) {
      std::memcpy(&prefix, key + depth, sizeof(prefix));
      return (std::endian::native == std::endian::little ? __builtin_bswap64(prefix) : prefix) >> 8;
    }
    for (std::size_t i = depth; i < depth + PrefixBytes; ++i) prefix = prefix << 8 | (i < length ? key[i] : 0u);
    return prefix;
  }

  // The Prefix of the key from `depth` on, and how many bytes the key has
  // from there, PrefixBytes + 1 standing for more.
  TKeyPart PartAt(std::size_t k, std::size_t depth) const {
    const std::size_t length = Length(k);
    return {Prefix(k, depth), std::min(length - std::min(length, depth), PrefixBytes + 1)};
  }

  // Bytewise order of two keys from `depth` on, the shorter first on a
  // common prefix.
  int CompareKeys(std::size_t a, std::size_t b, std::size_t depth = 0) const {
    const std::size_t lengthA = Length(a) - std::min(depth, Length(a));
    const std::size_t lengthB = Length(b) - std::min(depth, Length(b));
    const int common = std::memcmp(Bytes.data() + Begin(a) + Length(a) - lengthA,
                                   Bytes.data() + Begin(b) + Length(b) - lengthB, std::min(lengthA, lengthB));
    if (common != 0) return common;
    return (lengthA > lengthB) - (lengthA < lengthB);
  }
};

// A group of ASCII texts keyed by the ASCII table, each key read from its
// text when asked for instead of kept: a key is its text's bytes mapped one
// for one, less the characters it leaves out, so keeping the keys would
// take the column's bytes once more and 8 bytes a text for their ends.
template <typename TTexts>
class TAsciiKeyedTexts {
 public:
  static constexpr bool KeysAreFinal = false;

  TAsciiKeyedTexts(TLargeVector<std::uint32_t> ids, const TTexts& texts, const TAsciiPrimaries& table)
      : Ids(std::move(ids)), FTexts(texts), FTable(table) {}

  TLargeVector<std::uint32_t> Ids;

  // As TKeyedTexts::PartAt. A text with no character the key leaves out
  // among the bytes asked for is its key there, mapped byte for byte.
  TKeyPart PartAt(std::size_t k, std::size_t depth) const {
    const std::string_view text = Text(k);
    const std::size_t end = std::min(text.size(), depth + PrefixBytes + 1);
    bool leftOut = false;
    for (std::size_t i = 0; i < end; ++i) leftOut |= FTable.Place(text[i]) == 0;
    if (leftOut) return PartLeavingOut(text, depth);
    const std::size_t rest = end - std::min(end, depth);
    const std::size_t taken = std::min(rest, PrefixBytes);
    std::uint64_t prefix = 0;
    for (std::size_t i = depth; i < depth + taken; ++i) prefix = prefix << 8 | FTable.Place(text[i]);
    return {taken == 0 ? 0 : prefix << (8 * (PrefixBytes - taken)), rest};
  }

  // As TKeyedTexts::CompareKeys.
  int CompareKeys(std::size_t a, std::size_t b, std::size_t depth = 0) const {
    const std::string_view textA = Text(a);
    const std::string_view textB = Text(b);
    std::size_t placeA = SkipKeyBytes(textA, depth);
    std::size_t placeB = SkipKeyBytes(textB, depth);
    for (;;) {
      placeA = NextKeyByte(textA, placeA);
      placeB = NextKeyByte(textB, placeB);
      if (placeA == textA.size() || placeB == textB.size()) {
        return (placeA != textA.size()) - (placeB != textB.size());
      }
      const int byteA = FTable.Place(textA[placeA++]);
      const int byteB = FTable.Place(textB[placeB++]);
      if (byteA != byteB) return byteA - byteB;
    }
  }

 private:
  std::string_view Text(std::size_t k) const { return FTexts[Ids[k]]; }

  // PartAt for a text with characters the key leaves out: one reading that
  // stops past the key bytes it needs.
  TKeyPart PartLeavingOut(std::string_view text, std::size_t depth) const {
    std::uint64_t prefix = 0;
    std::size_t seen = 0;  // key bytes so far
    for (const char byte : text) {
      const std::uint8_t place = FTable.Place(byte);
      if (place == 0) continue;
      if (seen >= depth && seen < depth + PrefixBytes) prefix = prefix << 8 | place;
      if (++seen == depth + PrefixBytes + 1) break;
    }
    const std::size_t rest = seen - std::min(seen, depth);
    const std::size_t taken = std::min(rest, PrefixBytes);
    return {taken == 0 ? 0 : prefix << (8 * (PrefixBytes - taken)), rest};
  }

  // The place in `text` of its next character that the key keeps, from `place` on.
  std::size_t NextKeyByte(std::string_view text, std::size_t place) const {
    while (place < text.size() && FTable.Place(text[place]) == 0) ++place;
    return place;
  }
  // The place in `text` just past its first `count` key bytes.
  std::size_t SkipKeyBytes(std::string_view text, std::size_t count) const {
    std::size_t place = 0;
    for (std::size_t skipped = 0; skipped < count && place < text.size(); ++skipped) {
      place = NextKeyByte(text, place);
      if (place < text.size()) ++place;
    }
    return place;
  }

  const TTexts& FTexts;
  const TAsciiPrimaries& FTable;
};

// Texts in the collator's order, each with whether it is equal to the one
// before it.
struct TOrderedTexts {
  TLargeVector<std::uint32_t> Ids;
  std::vector<bool> SameAsBefore;
};

// A text being sorted by its key: 12 bytes, where a column of distinct
// codes or names has one a text. The key's part at the depth being sorted
// at is one word, its Prefix above the byte of its Rest, which orders as
// the two do; it is kept as two halves, so that the entry is aligned to 4
// bytes and not padded to 16, and read as one. Once the entry's stretch is
// sorted, the word is spent and says instead whether the key equals the
// one before.
struct TEntry {
  std::uint32_t WordHalves[2];
  std::uint32_t K;  // the text's place in its group

  std::uint64_t Word() const {
    std::uint64_t word;
    std::memcpy(&word, WordHalves, sizeof(word));
    return word;
  }
  void SetWord(std::uint64_t word) { std::memcpy(WordHalves, &word, sizeof(word)); }
  void SetPart(const TKeyPart& part) { SetWord(part.Prefix << 8 | part.Rest); }
  std::size_t Rest() const { return Word() & 0xFF; }

  void MarkSameKeyAsBefore(bool same) { SetWord(same ? 1 : 0); }
  bool SameKeyAsBefore() const { return Word() != 0; }
};

// Sorts `entries` into their keys' bytewise order, from `depth` on, where
// all of them agree before it: by PrefixBytes at a time, which compare as
// one number, and again by the next ones within each stretch that ties
// and goes on. A key that ends comes before those it is a prefix of.
template <typename TGroup>
void SortByKeyBytes(const TGroup& group, std::span<TEntry> entries, std::size_t depth) {
  if (depth >= DeepestPrefix) {
    std::sort(entries.begin(), entries.end(),
              [&](const TEntry& a, const TEntry& b) { return group.CompareKeys(a.K, b.K, depth) < 0; });
    for (std::size_t k = 0; k < entries.size(); ++k) {
      entries[k].MarkSameKeyAsBefore(k > 0 && group.CompareKeys(entries[k - 1].K, entries[k].K, depth) == 0);
    }
    return;
  }
  for (TEntry& entry : entries) entry.SetPart(group.PartAt(entry.K, depth));
  const auto before = [](const TEntry& a, const TEntry& b) { return a.Word() < b.Word(); };
  // Tables often come sorted by their codes or names already.
  if (!std::is_sorted(entries.begin(), entries.end(), before)) std::sort(entries.begin(), entries.end(), before);
  for (std::size_t first = 0; first < entries.size();) {
    std::size_t last = first + 1;
    while (last < entries.size() && !before(entries[first], entries[last])) ++last;
    if (last - first > 1 && entries[first].Rest() > PrefixBytes) {
      SortByKeyBytes(group, entries.subspan(first, last - first), depth + PrefixBytes);
    } else {
      // Keys that end within these bytes and tie on them are equal.
      for (std::size_t k = first; k < last; ++k) entries[k].MarkSameKeyAsBefore(k > first);
    }
    entries[first].MarkSameKeyAsBefore(false);
    first = last;
  }
}

// One group's texts in the collator's order: by their keys, and where keys
// that are not final tie, by the collator. The group is spent: its keys
// are handed back as soon as its order exists.
template <typename TGroup, typename TTexts>
TOrderedTexts OrderByKeys(TGroup group, const TTexts& texts, const TCollator& collator) {
  TLargeVector<TEntry> entries(group.Ids.size());
  for (std::size_t k = 0; k < entries.size(); ++k) entries[k].K = static_cast<std::uint32_t>(k);
  SortByKeyBytes(group, entries, 0);

  TOrderedTexts ordered;
  ordered.Ids.reserve(entries.size());
  ordered.SameAsBefore.reserve(entries.size());
  const auto text = [&](const TEntry& entry) { return texts[group.Ids[entry.K]]; };
  for (std::size_t first = 0; first < entries.size();) {
    std::size_t last = first + 1;
    while (last < entries.size() && entries[last].SameKeyAsBefore()) ++last;
    const bool final = group.KeysAreFinal || last - first == 1;
    if (!final) {
      std::sort(entries.begin() + static_cast<std::ptrdiff_t>(first),
                entries.begin() + static_cast<std::ptrdiff_t>(last),
                [&](const TEntry& a, const TEntry& b) { return collator.Compare(text(a), text(b)) < 0; });
    }
    for (std::size_t k = first; k < last; ++k) {
      ordered.Ids.push_back(group.Ids[entries[k].K]);
      ordered.SameAsBefore.push_back(k > first &&
                                     (final || collator.Compare(text(entries[k - 1]), text(entries[k])) == 0));
    }
    first = last;
  }
  return ordered;
}

// Texts in the collator's order by comparing them: those too long for a key.
template <typename TTexts>
TOrderedTexts OrderByCollator(TLargeVector<std::uint32_t> ids, const TTexts& texts, const TCollator& collator) {
  std::sort(ids.begin(), ids.end(),
            [&](std::uint32_t a, std::uint32_t b) { return collator.Compare(texts[a], texts[b]) < 0; });
  TOrderedTexts ordered;
  ordered.SameAsBefore.reserve(ids.size());
  for (std::size_t k = 0; k < ids.size(); ++k) {
    ordered.SameAsBefore.push_back(k > 0 && collator.Compare(texts[ids[k - 1]], texts[ids[k]]) == 0);
  }
  ordered.Ids = std::move(ids);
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
std::size_t EndOfStretch(const TLargeVector<std::uint32_t>& ids, std::size_t from, const TBefore& before) {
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

// Merges two groups' texts, each in order, by the collator; a text is the
// same as the one before it where the two are equal. A group whose texts
// come in long stretches between the other's (a few ASCII texts that the
// collation puts after all the Han ones) is merged with few comparisons.
template <typename TTexts>
TOrderedTexts Merge(TOrderedTexts first, TOrderedTexts second, const TTexts& texts, const TCollator& collator) {
  if (second.Ids.empty()) return first;
  if (first.Ids.empty()) return second;
  TOrderedTexts merged;
  merged.Ids.reserve(first.Ids.size() + second.Ids.size());
  merged.SameAsBefore.reserve(merged.Ids.capacity());
  const TOrderedTexts* previousGroup = nullptr;
  // Takes the texts of `group` from `place` up to `end`, and moves `place` there.
  const auto take = [&](const TOrderedTexts& group, std::size_t& place, std::size_t end) {
    for (; place < end; ++place) {
      const std::uint32_t id = group.Ids[place];
      // Within a group the order already says; across them, the collator.
      merged.SameAsBefore.push_back(previousGroup == &group
                                        ? group.SameAsBefore[place]
                                        : previousGroup != nullptr &&
                                              collator.Compare(texts[merged.Ids.back()], texts[id]) == 0);
      merged.Ids.push_back(id);
      previousGroup = &group;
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
  return merged;
}

// The rank of each of `textCount` texts from their order: one more than the
// text before, unless equal to it.
TTextRanks RanksOf(const TOrderedTexts& ordered, std::size_t textCount) {
  TTextRanks ranks;
  ranks.OfText.resize(textCount);
  for (std::size_t k = 0; k < ordered.Ids.size(); ++k) {
    if (k > 0 && !ordered.SameAsBefore[k]) ++ranks.Largest;
    ranks.OfText[ordered.Ids[k]] = ranks.Largest;
  }
  return ranks;
}

}  // namespace

bool AppendSortKeysInBatches(std::span<const std::string_view> texts, const TCollator& collator,
                             TLargeVector<std::uint8_t>& keys, TLargeVector<std::size_t>& ends,
                             const std::function<bool(std::size_t keyed)>& keyed) {
  ends.reserve(ends.size() + texts.size());
  const std::size_t keysBefore = keys.size();
  for (std::size_t first = 0; first < texts.size(); first += TextsPerBatch) {
    const std::size_t count = std::min(TextsPerBatch, texts.size() - first);
    collator.AppendSortKeys(texts.subspan(first, count), keys, ends);
    // Room for the rest at once, as long as the first batch's keys are on
    // average, and a little more: growing by doubling would copy the keys
    // made so far again and again.
    if (first == 0 && count < texts.size()) {
      const double perText = static_cast<double>(keys.size() - keysBefore) / static_cast<double>(count);
      keys.reserve(keysBefore + static_cast<std::size_t>(perText * KeyRoomMargin * static_cast<double>(texts.size())));
    }
    if (!keyed(first + count)) return false;
  }
  return true;
}

namespace {

// The fields of one column of a table, one text a row: its text id is the
// row's place.
class TFieldsOfColumn {
 public:
  TFieldsOfColumn(const TRowTable& rows, std::int64_t column) : FRows(rows), FColumn(column) {}

  std::size_t size() const { return FRows.size(); }
  std::string_view operator[](std::size_t row) const { return FRows.Fields(row)[FColumn]; }

 private:
  const TRowTable& FRows;
  std::int64_t FColumn;
};

// A column's texts, each in the group of the key it gets: a cheap key from
// the ASCII table or the table of characters, ICU's own key, or none for a
// text too long for one.
struct TKeyGroups {
  const TAsciiPrimaries* AsciiTable = nullptr;
  TLargeVector<std::uint32_t> Ascii;  // the ids of the texts the ASCII table keys
  TKeyedTexts Characters{false};
  TKeyedTexts Keyed{true};  // their keys still to be made, from KeyedTexts
  TLargeVector<std::string_view> KeyedTexts;
  TLargeVector<std::uint32_t> TooLongForKeys;
};

// Puts each of `texts` in its group, with its cheap key where it gets one.
// Each group's room is made at once and to size, since growing by doubling
// would touch, and copy, half as much again: the texts are counted first.
template <typename TTexts>
TKeyGroups GroupByKey(const TTexts& texts, const TCollator& collator) {
  const auto tooLong = [&](std::string_view text) { return text.size() > collator.Limits().MaxKeyedBytes; };
  const TAsciiPrimaries* asciiTable = texts.size() >= AsciiKeyMinimum ? collator.AsciiPrimaries() : nullptr;
  const auto ascii = [&](std::string_view text) { return asciiTable != nullptr && TAsciiPrimaries::Covers(text); };
  std::size_t asciiTexts = 0;
  std::size_t tooLongTexts = 0;
  for (std::size_t id = 0; id < texts.size(); ++id) {
    const std::string_view text = texts[id];
    if (tooLong(text)) {
      ++tooLongTexts;
    } else if (ascii(text)) {
      ++asciiTexts;
    }
  }
  const std::size_t otherTexts = texts.size() - asciiTexts - tooLongTexts;
  const TCharacterPrimaries* characterTable =
      otherTexts >= CharacterKeyMinimum ? collator.CharacterPrimaries() : nullptr;
  // A name key's cheap keys are of the texts that order the names.
  std::string keyed;
  std::size_t characterBytes = 0;
  std::size_t characterTexts = 0;
  for (std::size_t id = 0; characterTable != nullptr && id < texts.size(); ++id) {
    const std::string_view text = texts[id];
    if (tooLong(text) || ascii(text)) continue;
    if (const std::optional<std::size_t> length = characterTable->KeyLength(collator.KeyedText(text, keyed))) {
      ++characterTexts;
      characterBytes += *length;
    }
  }

  TKeyGroups groups;
  groups.AsciiTable = asciiTable;
  groups.Ascii.reserve(asciiTexts);
  groups.Characters.Reserve(characterTexts, characterBytes);
  groups.Keyed.Ids.reserve(otherTexts - characterTexts);
  groups.KeyedTexts.reserve(otherTexts - characterTexts);
  groups.TooLongForKeys.reserve(tooLongTexts);
  for (std::uint32_t id = 0; id < texts.size(); ++id) {
    const std::string_view text = texts[id];
    if (tooLong(text)) {
      groups.TooLongForKeys.push_back(id);
    } else if (ascii(text)) {
      groups.Ascii.push_back(id);
    } else if (characterTable != nullptr &&
               characterTable->AppendKey(collator.KeyedText(text, keyed), groups.Characters.Bytes)) {
      groups.Characters.Keyed(id);
    } else {
      groups.Keyed.Ids.push_back(id);
      groups.KeyedTexts.push_back(text);
    }
  }
  return groups;
}

// RankTexts, for texts by id from a list of them or from TFieldsOfColumn.
template <typename TTexts>
std::optional<TTextRanks> RankTextsOf(const TTexts& texts, const TCollator& collator, const TKeyingReport& report) {
  TKeyGroups groups = GroupByKey(texts, collator);
  const auto reportKeyed = [&](std::size_t done) {
    return report(static_cast<double>(texts.size() - groups.KeyedTexts.size() + done) /
                  static_cast<double>(texts.size()));
  };
  if (!AppendSortKeysInBatches(groups.KeyedTexts, collator, groups.Keyed.Bytes, groups.Keyed.Ends, reportKeyed) ||
      !report(1.0)) {
    return std::nullopt;
  }
  TOrderedTexts ordered;
  if (groups.AsciiTable != nullptr) {
    ordered = OrderByKeys(TAsciiKeyedTexts(std::move(groups.Ascii), texts, *groups.AsciiTable), texts, collator);
  }
  ordered = Merge(std::move(ordered), OrderByKeys(std::move(groups.Characters), texts, collator), texts, collator);
  ordered = Merge(std::move(ordered), OrderByKeys(std::move(groups.Keyed), texts, collator), texts, collator);
  ordered =
      Merge(std::move(ordered), OrderByCollator(std::move(groups.TooLongForKeys), texts, collator), texts, collator);
  return RanksOf(ordered, texts.size());
}

}  // namespace

std::optional<TTextRanks> RankTexts(std::span<const std::string_view> texts, const TCollator& collator,
                                    const TKeyingReport& report) {
  return RankTextsOf(texts, collator, report);
}

std::optional<TTextRanks> RankColumnTexts(const TRowTable& rows, std::int64_t column, const TCollator& collator,
                                          const TKeyingReport& report) {
  return RankTextsOf(TFieldsOfColumn(rows, column), collator, report);
}

}  // namespace lorvane
