#include "ui/HeaderGuess.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

#include "sort/FieldUtf8.h"
#include "sort/NumberRanks.h"
#include "ui/HeaderKeys.h"

namespace lorvane::ui {

namespace {

// A column repeats its values when at most one field in this many holds a
// value that no other field holds, and it has at least this many fields to
// tell: a value of its own in the first row is then unlikely to be data.
constexpr std::size_t FieldsPerLoneValue = 20;
constexpr std::size_t LeastRepeatedFields = 4;
// A column holds personal names when at least one field in this many reads
// as one.
constexpr std::size_t FieldsPerName = 2;
// The hundred commonest surnames, which start most personal names a file
// holds and few titles (姓名 starts with none).
const QString CommonSurnames = QStringLiteral(
    "王李张刘陈杨黄赵吴周徐孙马朱胡郭何林高罗郑梁谢宋唐许韩邓冯曹彭曾肖田董潘袁蔡蒋余于杜叶程魏苏吕丁任卢姚沈钟姜崔"
    "谭陆范汪廖石金韦贾夏付方邹熊白孟秦邱侯江尹薛闫段雷龙黎史陶贺毛郝顾龚邵万覃武钱戴严莫孔向常汤");
constexpr qsizetype ShortestName = 2;
constexpr qsizetype LongestName = 3;

bool StartsWithNumber(std::string_view text) { return ReadFieldNumber(text).Present; }

bool IsHan(char32_t character) { return QChar::script(character) == QChar::Script_Han; }

bool HoldsHan(const QString& text) {
  const QList<uint> characters = text.toUcs4();
  return std::any_of(characters.begin(), characters.end(), [](uint c) { return IsHan(c); });
}

// A name in Latin letters, as a column's name in English or in code is
// written: provinceCode, bing_en, so360.
bool IsLatinName(const QString& text) {
  return !text.isEmpty() && text.front().isLetter() && std::all_of(text.begin(), text.end(), [](QChar c) {
    return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'_' || c == u' ' || c == u'-');
  });
}

// A Chinese personal name as rosters write them: two or three Han
// characters after a common surname.
bool ReadsAsName(const QString& text) {
  const QList<uint> characters = text.toUcs4();
  return characters.size() >= ShortestName && characters.size() <= LongestName &&
         CommonSurnames.contains(text.front()) &&
         std::all_of(characters.begin(), characters.end(), [](uint c) { return IsHan(c); });
}

// What a column's first row tells of the whole row: that it names the
// column (Apart), that it is one of the column's values (Alike), or nothing.
enum class TVerdict { Apart, Alike, Untold };

TVerdict Judge(const TTableDocument& document, std::int64_t column, TFieldUtf8& utf8) {
  const TRowTable& rows = document.Rows();
  const std::string title(utf8.Of(rows.Fields(std::size_t{0})[column]));
  if (title.empty()) return TVerdict::Untold;
  const QString titleText = QString::fromStdString(title);
  const auto last = static_cast<std::size_t>(std::min(document.RowCount(), GuessSampleRows(document.ColCount()) + 1));
  std::unordered_map<std::string, std::size_t> values;
  std::size_t filled = 0;
  std::size_t names = 0;
  bool allNumbers = true;
  bool allHan = true;
  for (std::size_t row = 1; row < last; ++row) {
    const std::string_view field = utf8.Of(rows.Fields(row)[column]);
    if (field.empty()) continue;
    if (field == title) return TVerdict::Alike;
    ++filled;
    allNumbers = allNumbers && StartsWithNumber(field);
    const QString text = QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()));
    allHan = allHan && HoldsHan(text);
    names += ReadsAsName(text) ? 1 : 0;
    ++values[std::string(field)];
  }
  if (filled == 0) return TVerdict::Untold;
  if (allNumbers) return StartsWithNumber(title) ? TVerdict::Alike : TVerdict::Apart;
  if (names * FieldsPerName >= filled && ReadsAsName(titleText)) return TVerdict::Alike;
  if (allHan && IsLatinName(titleText)) return TVerdict::Apart;
  if (NamesPeople(titleText)) return TVerdict::Apart;
  const auto lone = static_cast<std::size_t>(
      std::count_if(values.begin(), values.end(), [](const auto& value) { return value.second == 1; }));
  const bool repeats = filled >= LeastRepeatedFields && lone * FieldsPerLoneValue <= filled;
  return repeats ? TVerdict::Apart : TVerdict::Untold;
}

}  // namespace

bool LooksLikeHeaderRow(const TTableDocument& document) {
  if (document.RowCount() < 2) return false;
  TFieldUtf8 utf8(TCodePage(document.Encoding().TextCodePage));
  bool apart = false;
  for (std::int64_t column = 0; column < document.ColCount(); ++column) {
    const TVerdict verdict = Judge(document, column, utf8);
    if (verdict == TVerdict::Alike) return false;
    apart = apart || verdict == TVerdict::Apart;
  }
  return apart;
}

}  // namespace lorvane::ui
