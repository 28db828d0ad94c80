#include "collation/ChineseNames.h"

#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace lorvane {

namespace {

// U+FFFE, the character with the lowest weight.
constexpr std::string_view Separator = "\xEF\xBF\xBE";

// A surname and, where the pinyin order reads one of its characters
// otherwise, the characters read only as the surname is: "" where none is
// needed.
struct TSurname {
  std::string_view Name;
  std::string_view ReadAs;
};

// Surnames of two characters, from the Hundred Family Surnames and those
// common since.
constexpr std::array<TSurname, 69> CompoundSurnames{{
    {"万俟", "莫其"}, {"司马", ""}, {"上官", ""},     {"欧阳", ""},     {"夏侯", ""},     {"诸葛", ""},
    {"闻人", ""},     {"东方", ""}, {"赫连", ""},     {"皇甫", ""},     {"尉迟", "玉迟"}, {"公羊", ""},
    {"澹台", "谈台"}, {"公冶", ""}, {"宗政", ""},     {"濮阳", ""},     {"淳于", ""},     {"单于", "蝉于"},
    {"太叔", ""},     {"申屠", ""}, {"公孙", ""},     {"仲孙", ""},     {"轩辕", ""},     {"令狐", "零狐"},
    {"钟离", ""},     {"宇文", ""}, {"长孙", "掌孙"}, {"慕容", ""},     {"鲜于", ""},     {"闾丘", ""},
    {"司徒", ""},     {"司空", ""}, {"亓官", ""},     {"司寇", ""},     {"仉督", ""},     {"子车", "紫居"},
    {"颛孙", ""},     {"端木", ""}, {"巫马", ""},     {"公西", ""},     {"漆雕", ""},     {"乐正", "月正"},
    {"壤驷", ""},     {"公良", ""}, {"拓跋", ""},     {"夹谷", "颊谷"}, {"宰父", "宰府"}, {"谷梁", ""},
    {"段干", ""},     {"百里", ""}, {"东郭", ""},     {"南门", ""},     {"呼延", ""},     {"归海", ""},
    {"羊舌", ""},     {"微生", ""}, {"梁丘", ""},     {"左丘", ""},     {"东门", ""},     {"西门", ""},
    {"南宫", ""},     {"第五", ""}, {"太史", ""},     {"独孤", ""},     {"完颜", ""},     {"耶律", ""},
    {"呼衍", ""},     {"贺兰", ""}, {"叱干", ""},
}};

// Surnames of one character that the pinyin order reads otherwise, each
// with a character read only the surname's way.
constexpr std::array<TSurname, 48> PolyphonicSurnames{{
    {"曾", "增"}, {"单", "善"}, {"解", "谢"}, {"仇", "求"}, {"区", "欧"}, {"朴", "瓢"}, {"查", "渣"}, {"盖", "舸"},
    {"缪", "妙"}, {"覃", "琴"}, {"乐", "月"}, {"种", "虫"}, {"繁", "婆"}, {"员", "运"}, {"召", "绍"}, {"翟", "宅"},
    {"纪", "己"}, {"秘", "必"}, {"冼", "显"}, {"华", "化"}, {"任", "人"}, {"沈", "审"}, {"宁", "泞"}, {"都", "督"},
    {"燕", "烟"}, {"曲", "屈"}, {"谌", "陈"}, {"褚", "楚"}, {"藏", "葬"}, {"隗", "伟"}, {"黑", "贺"}, {"折", "舌"},
    {"祭", "债"}, {"能", "奈"}, {"阚", "瞰"}, {"莘", "深"}, {"厍", "射"}, {"晟", "成"}, {"贲", "奔"}, {"郇", "环"},
    {"炅", "贵"}, {"眭", "虽"}, {"訾", "资"}, {"占", "沾"}, {"朝", "潮"}, {"句", "钩"}, {"蕃", "皮"}, {"洗", "显"},
}};

// The code points of `text`'s characters (one or two of them) as one
// number, which the tables are searched by.
std::uint64_t CodesOf(std::string_view text) {
  std::uint64_t codes = 0;
  for (std::int32_t at = 0; at < static_cast<std::int32_t>(text.size());) {
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), at, static_cast<std::int32_t>(text.size()), c);
    codes = codes << 32 | static_cast<std::uint32_t>(c);
  }
  return codes;
}

// `surnames`, each with the code points of its name, sorted by them.
template <std::size_t Count>
std::array<std::pair<std::uint64_t, TSurname>, Count> ByCodes(const std::array<TSurname, Count>& surnames) {
  std::array<std::pair<std::uint64_t, TSurname>, Count> indexed;
  std::transform(surnames.begin(), surnames.end(), indexed.begin(), [](const TSurname& s) {
    return std::pair{CodesOf(s.Name), s};
  });
  std::sort(indexed.begin(), indexed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return indexed;
}

// The surname of `surnames` (see ByCodes) whose characters are `codes`;
// null where none is.
template <std::size_t Count>
const TSurname* SurnameOf(const std::array<std::pair<std::uint64_t, TSurname>, Count>& surnames, std::uint64_t codes) {
  const auto found = std::lower_bound(surnames.begin(), surnames.end(), codes,
                                      [](const auto& s, std::uint64_t c) { return s.first < c; });
  return found != surnames.end() && found->first == codes ? &found->second : nullptr;
}

// The number of bytes of the UTF-8 character that `text` starts with, and
// the character; 0 where it starts with no well-formed one.
std::int32_t FirstCharacter(std::string_view text, UChar32& c) {
  std::int32_t next = 0;
  U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), next, static_cast<std::int32_t>(text.size()), c);
  return c < 0 ? 0 : next;
}

bool IsHan(UChar32 c) {
  UErrorCode error = U_ZERO_ERROR;
  return uscript_getScript(c, &error) == USCRIPT_HAN && U_SUCCESS(error);
}

// Whether `text` is one character.
bool IsOneCharacter(std::string_view text) {
  UChar32 c = 0;
  const std::int32_t length = FirstCharacter(text, c);
  return length > 0 && static_cast<std::size_t>(length) == text.size();
}

// The surname `name` starts with: a compound one when more follows it
// (one with nothing after it is more likely a surname and a given name),
// else its first character `first`, of `firstLength` bytes.
TSurname SurnameOfName(std::string_view name, UChar32 first, std::int32_t firstLength) {
  static const auto compounds = ByCodes(CompoundSurnames);
  static const auto polyphonic = ByCodes(PolyphonicSurnames);
  UChar32 second = 0;
  const std::int32_t secondLength = FirstCharacter(name.substr(static_cast<std::size_t>(firstLength)), second);
  if (secondLength > 0 && name.size() > static_cast<std::size_t>(firstLength + secondLength)) {
    const std::uint64_t codes = static_cast<std::uint64_t>(first) << 32 | static_cast<std::uint32_t>(second);
    if (const TSurname* compound = SurnameOf(compounds, codes)) return *compound;
  }
  const TSurname* reread = SurnameOf(polyphonic, static_cast<std::uint64_t>(first));
  return reread != nullptr ? *reread : TSurname{name.substr(0, static_cast<std::size_t>(firstLength)), ""};
}

}  // namespace

bool RewriteChineseName(std::string_view name, TNameOrder order, std::string& keyed) {
  UChar32 first = 0;
  const std::int32_t firstLength = FirstCharacter(name, first);
  if (firstLength == 0 || !IsHan(first) || name.find(Separator) != std::string_view::npos) return false;

  const TSurname surname = SurnameOfName(name, first, firstLength);
  const std::string_view given = name.substr(surname.Name.size());
  if (given.empty()) return false;

  const bool readAs = order == TNameOrder::Pinyin && !surname.ReadAs.empty();
  keyed.clear();
  keyed += readAs ? surname.ReadAs : surname.Name;
  keyed += Separator;
  if (order == TNameOrder::Strokes && IsOneCharacter(given)) keyed += Separator;
  keyed += given;
  if (readAs) {
    keyed += Separator;
    keyed += surname.Name;
  }
  return true;
}

}  // namespace lorvane
