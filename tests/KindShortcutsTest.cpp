#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CliRun.h"
#include "TestFiles.h"
#include "collation/Collator.h"
#include "sort/KeyKinds.h"
#include "sort/KeyOrder.h"

namespace lorvane {
namespace {

using test::RunCli;
using test::TRun;
using test::TTempDir;

// Enough distinct texts of each class that every cheap key of the ranking
// serves (ASCII texts past 4,096, the others past 32,768): a kind whose
// reading of text a shortcut ignores is then ordered wrongly from some row on.
constexpr int AsciiTexts = 5000;
constexpr int OtherTexts = 36000;

// Surnames and given names that the pinyin order and the name kinds read
// otherwise than ICU does, numerals and dates, mixed with plain ones.
const char* const Surnames[] = {"曾", "单", "長孫", "欧阳", "陈", "谌", "解", "谢", "王", "李", "乐", "區"};
const char* const GivenNames[] = {"长", "沙", "行", "业", "厦", "门", "一", "十", "二", "国", "藩", "富",
                                  "大", "明", "调", "查", "六", "安", "重", "庆", "川", "君", "风", "林"};

// One field a line, each line ending with its place in the file.
std::string ShortcutLines() {
  std::string lines;
  int place = 0;
  for (int i = 0; i < AsciiTexts; ++i) {
    lines += (i % 3 == 0 ? "File" : "file") + std::to_string(i * 7919 % AsciiTexts) + (i % 5 == 0 ? " x" : "");
    lines += ";" + std::to_string(place++) + "\n";
  }
  constexpr int GivenCount = static_cast<int>(std::size(GivenNames));
  for (int i = 0; i < OtherTexts; ++i) {
    const int surname = i % static_cast<int>(std::size(Surnames));
    const int given = i / static_cast<int>(std::size(Surnames));
    std::string field = std::string(Surnames[surname]) + GivenNames[given % GivenCount];
    if (given >= GivenCount) field += GivenNames[given / GivenCount % GivenCount];
    if (given >= GivenCount * GivenCount) field += std::to_string(given / (GivenCount * GivenCount)) + "年3月5日";
    lines += field + ";" + std::to_string(place++) + "\n";
  }
  return lines;
}

struct TLine {
  std::string Field;
  int Place = 0;
};

std::vector<TLine> ParsedLines(const std::string& text) {
  std::vector<TLine> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    const std::size_t cut = line.rfind(';');
    lines.push_back({line.substr(0, cut), std::stoi(line.substr(cut + 1))});
  }
  return lines;
}

// Every kind sorts many distinct texts as comparing them two by two orders
// them, stably, in memory and through runs alike.
TEST(KindShortcuts, EveryKindSortsAsItsComparisonOrders) {
  TTempDir dir;
  const std::string lines = ShortcutLines();
  test::WriteFile(dir.File("in.txt"), lines);
  const TCollator collator("zh_CN", TCodePage("UTF-8"));
  for (const TKeyKindRow& row : KeyKindRows()) {
    const std::string key = std::string("1:") + row.Word;
    const TRun inMemory = RunCli(dir, {"-o", "-", "-k", key, "in.txt"}, "zh_CN.UTF-8");
    ASSERT_EQ(inMemory.Exit, 0) << key << ": " << inMemory.Err;
    const TRun throughRuns = RunCli(dir, {"-S", "1M", "-o", "-", "-k", key, "in.txt"}, "zh_CN.UTF-8");
    ASSERT_EQ(throughRuns.Exit, 0) << key << ": " << throughRuns.Err;
    EXPECT_TRUE(throughRuns.Out == inMemory.Out) << key << ": through runs otherwise than in memory";

    const TKeyOrder order(TSortKey{0, true, row.Kind}, collator);
    const std::vector<TLine> sorted = ParsedLines(inMemory.Out);
    ASSERT_EQ(sorted.size(), static_cast<std::size_t>(AsciiTexts + OtherTexts)) << key;
    for (std::size_t k = 1; k < sorted.size(); ++k) {
      const int compared = order.Compare(sorted[k - 1].Field, sorted[k].Field);
      const bool inOrder = compared < 0 || (compared == 0 && sorted[k - 1].Place < sorted[k].Place);
      ASSERT_TRUE(inOrder) << key << ": line " << k << ", " << sorted[k - 1].Field << " before " << sorted[k].Field;
    }
  }
}

}  // namespace
}  // namespace lorvane
