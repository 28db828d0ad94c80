#include "external/RunOrder.h"

#include <algorithm>

namespace lorvane {

namespace {

// How many leading keys a run holds as run keys: enough for the sorts by a
// handful of keys that are the rule, whose merges compare them all the time;
// a key after them is compared only among rows tied on all of these.
constexpr std::size_t KeyedKeys = 4;

}  // namespace

TRunOrder::TRunOrder(std::span<const TSortKey> keys, const TCollator& collator) : FKeys(keys.begin(), keys.end()) {
  for (std::size_t k = 0; k < FKeys.size(); ++k) {
    const TSortKey& key = FKeys[k];
    if (k < KeyedKeys) {
      FKeyed.emplace_back(key, collator);
    } else if (std::none_of(FKinds.begin(), FKinds.end(),
                            [&](const TKeyOrder& order) { return order.Key().Kind == key.Kind; })) {
      FKinds.emplace_back(key, collator);
    }
  }
}

std::vector<TRunKeys> TRunOrder::RunKeys(const TRowTable& rows) const {
  std::vector<TRunKeys> keys;
  keys.reserve(FKeyed.size());
  for (const TKeyOrder& order : FKeyed) keys.push_back(order.RunKeys(rows));
  return keys;
}

int TRunOrder::Compare(std::size_t k, std::string_view a, std::string_view b) const {
  return Keyed(k) ? TKeyOrder::CompareRunKeys(a, b) : CompareTexts(k, a, b);
}

int TRunOrder::CompareTexts(std::size_t k, std::string_view a, std::string_view b) const {
  // The same text is equal to itself in every kind's order, and saves collating it.
  if (a == b) return 0;
  if (Keyed(k)) return FKeyed[k].Compare(a, b);
  const auto order = std::find_if(FKinds.begin(), FKinds.end(),
                                  [&](const TKeyOrder& kind) { return kind.Key().Kind == FKeys[k].Kind; });
  return order->Compare(a, b);
}

}  // namespace lorvane
