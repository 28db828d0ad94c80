#include <gtest/gtest.h>

#include <unicode/ucnv.h>
#include <unicode/uvernum.h>

#include <string>
#include <vector>

#include "collation/ChineseNumerals.h"
#include "collation/Collator.h"
#include "collation/ReadingTable.h"
#include "sort/DateValue.h"
#include "sort/KeyOrder.h"

namespace lorvane {
namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

std::string Utf8(const std::u16string& text) {
  std::string bytes;
  for (const char16_t c : text) {
    if (c < 0x80) {
      bytes += static_cast<char>(c);
    } else if (c < 0x800) {
      bytes += static_cast<char>(0xc0 | (c >> 6));
      bytes += static_cast<char>(0x80 | (c & 0x3f));
    } else {
      bytes += static_cast<char>(0xe0 | (c >> 12));
      bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
      bytes += static_cast<char>(0x80 | (c & 0x3f));
    }
  }
  return bytes;
}

// UTF-8 `text` in `codePage`.
std::string Encoded(const std::string& text, const char* codePage) {
  std::string bytes(text.size() * 4 + 4, '\0');
  UErrorCode error = U_ZERO_ERROR;
  const int32_t length = ucnv_convert(codePage, "UTF-8", bytes.data(), static_cast<int32_t>(bytes.size()), text.data(),
                                      static_cast<int32_t>(text.size()), &error);
  EXPECT_TRUE(U_SUCCESS(error)) << text;
  bytes.resize(static_cast<std::size_t>(length));
  return bytes;
}

TEST(Dates, ReadTheFormsOfEachKindAndNothingElse) {
  const struct {
    std::string Field;
    TKeyKind Kind;
    bool Valid;
  } cases[] = {
      {"2024-03-05", TKeyKind::Date, true},
      {"2024/3/5", TKeyKind::Date, true},
      {"2024.3.5", TKeyKind::Date, true},
      {"2024年3月5日", TKeyKind::Date, true},
      {"2024年3月", TKeyKind::Date, true},
      {"2024年", TKeyKind::Date, true},
      {"  2024-03-05 ", TKeyKind::Date, true},
      {"２０２４－０３－０５", TKeyKind::Date, true},
      {"2024-03-05 9:30", TKeyKind::Date, true},
      {"2024-03-05T09:30:15", TKeyKind::Date, true},
      {"2024年3月5日 10:00", TKeyKind::Date, true},
      {"2024-02-29", TKeyKind::Date, true},
      {"2000-02-29", TKeyKind::Date, true},
      {"5.3.2024", TKeyKind::DateDmy, true},
      {"05/03/2024 23:59", TKeyKind::DateDmy, true},
      {"3/5/2024", TKeyKind::DateMdy, true},
      // Not dates.
      {"", TKeyKind::Date, false},
      {"x", TKeyKind::Date, false},
      {"2024-02-30", TKeyKind::Date, false},
      {"2023-02-29", TKeyKind::Date, false},
      {"1900-02-29", TKeyKind::Date, false},
      {"2024-13-01", TKeyKind::Date, false},
      {"2024-00-10", TKeyKind::Date, false},
      {"2024-01-00", TKeyKind::Date, false},
      {"2024-03/05", TKeyKind::Date, false},
      {"24-03-05", TKeyKind::Date, false},
      {"2024-03-05x", TKeyKind::Date, false},
      {"2024-03-05 24:00", TKeyKind::Date, false},
      {"2024-03-05 9:60", TKeyKind::Date, false},
      {"2024-03", TKeyKind::Date, false},
      {"2024年13月", TKeyKind::Date, false},
      {"2024年2月30日", TKeyKind::Date, false},
      {"2024年3月 10:00", TKeyKind::Date, false},
      {"5.3.2024", TKeyKind::Date, false},
      {"2024-03-05", TKeyKind::DateDmy, false},
      {"31/4/2024", TKeyKind::DateDmy, false},
      {"4/31/2024", TKeyKind::DateMdy, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadFieldDate(c.Field, c.Kind) != 0, c.Valid) << "'" << c.Field << "'";
  }
}

TEST(Dates, OrderByTheirValue) {
  const struct {
    std::string Earlier;
    std::string Later;
    TKeyKind Kind;
  } cases[] = {
      {"2024/9/30", "2024/10/1", TKeyKind::Date},
      {"x", "0001-01-01", TKeyKind::Date},
      {"2024年", "2024年1月", TKeyKind::Date},
      {"2024年3月", "2024年3月1日", TKeyKind::Date},
      {"2024-03-05", "2024-03-05 0:00", TKeyKind::Date},
      {"2024-03-05 9:59:59", "2024-03-05 10:00", TKeyKind::Date},
      {"2023-12-31 23:59", "2024-01-01", TKeyKind::Date},
      {"31.12.2023", "1.1.2024", TKeyKind::DateDmy},
      {"2/1/2024", "1/2/2024", TKeyKind::DateDmy},
      {"1/2/2024", "2/1/2024", TKeyKind::DateMdy},
  };
  for (const auto& c : cases) {
    EXPECT_LT(ReadFieldDate(c.Earlier, c.Kind), ReadFieldDate(c.Later, c.Kind)) << c.Earlier << " < " << c.Later;
  }
  EXPECT_EQ(ReadFieldDate("2024-03-05", TKeyKind::Date), ReadFieldDate("2024年3月5日", TKeyKind::Date));
  EXPECT_EQ(ReadFieldDate("05.03.2024", TKeyKind::DateDmy), ReadFieldDate("3/5/2024", TKeyKind::DateMdy));
}

TEST(ChineseNumerals, AreRewrittenAsDigits) {
  const struct {
    std::u16string Text;
    std::u16string Expected;
  } cases[] = {
      {u"第九章", u"第9章"},
      {u"第十章", u"第10章"},
      {u"第十二章", u"第12章"},
      {u"二十一", u"21"},
      {u"一百零五", u"105"},
      {u"两千", u"2000"},
      {u"三万五千", u"35000"},
      {u"一亿二千万", u"120000000"},
      {u"二〇二四年", u"2024年"},
      {u"第一百章第三节", u"第100章第3节"},
      {u"万一", u"万1"},  // a run starts with a digit or 十
      // A digit ending the run after a unit is the next unit down, as spoken.
      {u"第一百一章", u"第110章"},
      {u"两万五", u"25000"},
      {u"一千二", u"1200"},
      {u"三万六千五", u"36500"},
      {u"一百零一", u"101"},
      {u"三亿五", u"350000000"},
      // Digits beside a run are a number of their own.
      {u"第十2章", u"第10\u00012章"},
      {u"2十", u"2\u000110"},
      {u"abc", u"abc"},
  };
  for (const auto& c : cases) {
    std::u16string text = c.Text;
    RewriteChineseNumerals(text);
    EXPECT_EQ(Utf8(text), Utf8(c.Expected)) << Utf8(c.Text);
  }
}

// The natural order reads Chinese numerals and full-width digits as numbers,
// in UTF-8 and in a legacy code page alike, by comparison and by keys.
TEST(NaturalOrder, ReadsChineseNumeralsAndFullWidthDigits) {
  const std::vector<std::string> ordered = {"第2章", "第九章", "第10章", "第十二章", "第１３章", "第一百章"};
  for (const char* codePage : {"UTF-8", "GB18030"}) {
    const TCollator collator("zh", TCodePage(codePage));
    const TKeyOrder natural(TSortKey{0, true, TKeyKind::Natural}, collator);
    std::vector<std::string> texts;
    for (const std::string& text : ordered) texts.push_back(Encoded(text, codePage));
    for (std::size_t a = 0; a + 1 < texts.size(); ++a) {
      EXPECT_LT(natural.Compare(texts[a], texts[a + 1]), 0)
          << ordered[a] << " < " << ordered[a + 1] << " in " << codePage;
    }
  }
}

// Full-width digits are numbers in a legacy code page too.
TEST(NumberOrder, ReadsFullWidthFormsInAnyCodePage) {
  for (const char* codePage : {"UTF-8", "GB18030"}) {
    const TKeyOrder number(TSortKey{0, true, TKeyKind::Number}, TCollator("", TCodePage(codePage)));
    EXPECT_EQ(number.Compare(Encoded("１２", codePage), "12"), 0) << codePage;
    EXPECT_LT(number.Compare(Encoded("－１２．５", codePage), "-12"), 0) << codePage;
    EXPECT_EQ(number.Compare(Encoded("1.2万", codePage), "12000"), 0) << codePage;
  }
}

TEST(IgnoringCase, IsBlindToCaseAndWidthOnly) {
  const TCollator collator = TCollator("en", TCodePage("UTF-8")).WithoutCaseOrWidth();
  const struct {
    std::string Left;
    std::string Right;
    int Expected;
  } cases[] = {
      {"Abc", "abc", 0}, {"ａｂｃ", "abc", 0}, {"ABC", "ａｂｃ", 0}, {"abc", "abd", -1}, {"é", "e", 1}, {"B", "a", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sign(collator.Compare(c.Left, c.Right)), c.Expected) << c.Left << " vs " << c.Right;
    std::vector<std::uint8_t> left;
    std::vector<std::uint8_t> right;
    collator.AppendSortKey(c.Left, left);
    collator.AppendSortKey(c.Right, right);
    EXPECT_EQ(left == right, c.Expected == 0) << c.Left << " vs " << c.Right;
  }
}

// How name lists order names, by the name kind and by the text kind: in
// the pinyin order a surname by its surname reading and a compound one
// whole, a shorter surname first; in the national stroke order by strokes,
// then by their shapes, 横 < 竖 < 撇 < 点 < 折, a one-character given name as
// if a blank stood before it. A field that is no name compares as text.
TEST(NameOrder, SurnamesFirstAsNameListsOrderThem) {
  const std::string pinyin = "zh";
  const std::string strokes = "zh@collation=gbstroke";
  const struct {
    std::string Collation;
    std::string Left;
    std::string Right;
    int ByName;
    int ByText;
  } cases[] = {
      {pinyin, "陈明", "曾国藩", -1, 1},      // 曾 zēng, not céng
      {pinyin, "曾国藩", "查良镛", -1, -1},   // 查 zhā, not chá
      {pinyin, "查良镛", "张三", -1, -1},     // zhā < zhāng
      {pinyin, "曾国藩", "增国藩", -1, -1},   // both zēng, each surname's rows together
      {pinyin, "董明", "单雄信", -1, 1},      // 单 shàn, not dān
      {pinyin, "单雄信", "沈明", -1, -1},     // shàn < shěn
      {pinyin, "解缙", "谢安", -1, -1},       // 解 xiè, not jiě; beside 谢, not among its rows
      {pinyin, "谢霆", "解放", 1, 1},         //
      {pinyin, "陈明", "谌达", -1, -1},       // 谌 chén as 陈, each surname's rows together
      {pinyin, "谌达", "陈安", 1, 1},         //
      {pinyin, "欧文", "歐陽修", -1, -1},     // Traditional: 歐陽 is a compound surname
      {pinyin, "董明", "單田芳", -1, 1},      // 單 shàn, as 单
      {pinyin, "尉明", "尉遲恭", -1, 1},      // 尉遲 yùchí, as 尉迟
      {pinyin, "包明", "薄熙", -1, -1},       // 薄 bó, not báo
      {pinyin, "乜生", "母明", 1, 1},         // 乜 niè, not miē, its most common reading
      {pinyin, "长风", "陈明", -1, -1},       // 长 cháng, given names as words too
      {pinyin, "\uF972明", "沈明", 0, 0},     // a compatibility ideograph is its canonical character
      {pinyin, " 曾力", "陈明", 1, -1},       // blanks around a name are no part of it
      {pinyin, "钱明", "仇英", -1, 1},        // 仇 qiú, not chóu
      {pinyin, "区寄", "彭明", -1, 1},        // 区 ōu, not qū
      {pinyin, "区寄", "欧阳修", -1, 1},      // the shorter surname first
      {pinyin, "欧文", "欧阳修", -1, -1},     // 欧 before 欧阳
      {pinyin, "朴正", "蒲明", -1, 1},        // 朴 piáo, not pǔ
      {pinyin, "高明", "盖聂", -1, 1},        // 盖 gě, not gài
      {pinyin, "杨明", "乐毅", -1, 1},        // 乐 yuè, not lè
      {pinyin, "覃明", "孙明", -1, -1},       // 覃 qín, not tán, also as its most common reading
      {pinyin, "于明", "尉迟恭", -1, 1},      // 尉迟 yùchí, not wèi
      {pinyin, "尉迟恭", "张三", -1, -1},     //
      {pinyin, "马明", "万俟卨", -1, -1},     // 万俟 mòqí, not wàn
      {pinyin, "万俟卨", "牛明", -1, 1},      //
      {pinyin, "曹操", "单于夫罗", -1, -1},   // 单于 chányú
      {pinyin, "单于夫罗", "陈明", -1, -1},   // the word 单于 is chányú too
      {pinyin, "张三", "长孙无忌", -1, -1},   // 长孙 zhǎngsūn
      {pinyin, "司明", "司马光", -1, 1},      // 司 before 司马
      {pinyin, "高大富", "高富", -1, -1},     // the given name as text in pinyin
      {pinyin, "李", "李四", -1, -1},         // one character alone is text
      {pinyin, "王五", "Smith", -1, -1},      // Latin where text puts it
      {pinyin, "", "曾国藩", -1, -1},         //
      {strokes, "王", "文", -1, -1},          // 4: 横 < 点
      {strokes, "林", "欧", -1, -1},          // 8: 横竖撇点 < 横撇点折
      {strokes, "史", "司", -1, -1},          // 5: 竖 < 折
      {strokes, "田", "由", -1, -1},          // the same strokes: by code point
      {strokes, "陈", "周", -1, -1},          // 7 < 8
      {strokes, "查", "姚", -1, -1},          // 9: 横 < 折
      {strokes, "幻", "㐊", -1, -1},          // 4: strokes known before count alone
      {strokes, "㐊", "玉", -1, -1},          // 4 < 5
      {strokes, "乙", "⺄", -1, -1},          // 1: ICU's own after the table's
      {strokes, "⺄", "二", -1, -1},          // 1 < 2
      {strokes, "高大富", "高富", -1, -1},    // the given name character by character: 大 3 < 富 12
      {strokes, "曾国藩", "增国藩", -1, -1},  // no readings in strokes
      {strokes, "司明", "司马光", -1, 1},     //
      {strokes, "王五", "Smith", -1, -1},     //
  };
  for (const auto& c : cases) {
    const TCollator collator(c.Collation, TCodePage("UTF-8"));
    for (const auto& [kind, expected] : {std::pair{TKeyKind::Name, c.ByName}, std::pair{TKeyKind::Text, c.ByText}}) {
      const TKeyOrder order(TSortKey{0, true, kind}, collator);
      const std::string what =
          c.Collation + ": " + c.Left + " vs " + c.Right + " as " + (kind == TKeyKind::Name ? "name" : "text");
      EXPECT_EQ(Sign(order.Compare(c.Left, c.Right)), expected) << what;
      EXPECT_EQ(Sign(order.Compare(c.Right, c.Left)), -expected) << what;
    }
  }
}

// The pinyin order reads a word as the word is read, where ICU reads each
// character alone; -x-chars keeps ICU's reading. In either, by comparison
// and by keys alike.
TEST(PinyinWords, OrderAsReadersReadThem) {
  const struct {
    std::vector<std::string> Words;
    std::vector<std::string> Characters;  // the same, as -x-chars orders them
  } cases[] = {
      {{"蚌埠", "长沙", "朝阳", "成都"}, {"蚌埠", "朝阳", "成都", "长沙"}},  // 蚌埠 bèng, 长沙 cháng
      {{"西安", "厦门", "香港"}, {"厦门", "西安", "香港"}},                  // 厦门 xià
      {{"调查", "行业", "柳州", "六安"}, {"调查", "柳州", "六安", "行业"}},  // 行业 háng, 六安 lù
      {{"乐器", "张三"}, {"乐器", "张三"}},                                  // 乐器 yuè, as lè
      {{"长沙", "常沙", "常沙市"}, {"常沙", "常沙市", "长沙"}},              // one reading, two texts
  };
  for (const auto& [locale, field] : {std::pair{"zh", 0}, std::pair{"zh-u-co-pinyin-x-chars", 1}}) {
    const TCollator collator(locale, TCodePage("UTF-8"));
    for (const auto& c : cases) {
      const std::vector<std::string>& ordered = field == 0 ? c.Words : c.Characters;
      for (std::size_t a = 0; a + 1 < ordered.size(); ++a) {
        EXPECT_LT(collator.Compare(ordered[a], ordered[a + 1]), 0)
            << locale << ": " << ordered[a] << " < " << ordered[a + 1];
        std::vector<std::uint8_t> left;
        std::vector<std::uint8_t> right;
        collator.AppendSortKey(ordered[a], left);
        collator.AppendSortKey(ordered[a + 1], right);
        EXPECT_LT(left, right) << locale << ": keys of " << ordered[a] << " and " << ordered[a + 1];
      }
    }
  }
}

// A field none of whose characters reads otherwise keys exactly as ICU
// keys it; numerals stay numbers in the natural order.
TEST(PinyinWords, LeaveOtherTextsAsTheyStand) {
  const TCollator words("zh", TCodePage("UTF-8"));
  const TCollator characters("zh-u-co-pinyin-x-chars", TCodePage("UTF-8"));
  for (const std::string text : {"北京市", "张三", "Smith", "第十一章", "", "一二三"}) {
    std::vector<std::uint8_t> read;
    std::vector<std::uint8_t> asIcu;
    words.AppendSortKey(text, read);
    characters.AppendSortKey(text, asIcu);
    EXPECT_EQ(read, asIcu) << text;
  }
  const TKeyOrder natural(TSortKey{0, true, TKeyKind::Natural}, words);
  EXPECT_EQ(natural.Compare("第十一章", "第11章"), 0);
  EXPECT_LT(natural.Compare("第二章", "第十一章"), 0);
}

// The reading tables say which ICU they were made against: another one may
// read characters otherwise, and the tables are then to be made again.
TEST(PinyinWords, TablesWereMadeAgainstThisIcu) {
  for (const TReadingTable* table : {&TReadingTable::PinyinWords(), &TReadingTable::Surnames()}) {
    EXPECT_EQ(table->IcuVersion(), U_ICU_VERSION)
        << "the reading tables were made against ICU " << table->IcuVersion() << ", and this is ICU " << U_ICU_VERSION
        << ": run scripts/make-reading-table";
  }
}

// A name reads the same in a legacy code page.
TEST(NameOrder, ReadsNamesInAnyCodePage) {
  const TKeyOrder name(TSortKey{0, true, TKeyKind::Name}, TCollator("zh", TCodePage("GB18030")));
  EXPECT_LT(name.Compare(Encoded("陈明", "GB18030"), Encoded("曾国藩", "GB18030")), 0);
  EXPECT_LT(name.Compare(Encoded("区寄", "GB18030"), Encoded("欧阳修", "GB18030")), 0);
}

// Run keys order exactly as the key order compares, for every kind.
TEST(RunKeys, OrderAsTheFieldsCompare) {
  const TCollator collator("zh", TCodePage("UTF-8"));
  const std::vector<std::string> fields = {
      "",          "x",        "1",      "１",     "-1",     "1万",  "10000", "2024-03-05", "2024年3月5日",
      "2024/10/1", "第九章",   "第十章", "第10章", "Abc",    "abc",  "-0.5",  "－０．５",   "3亿",
      "5.3.2024",  "3/5/2024", "曾国藩", "增国藩", "欧阳修", "欧文", "区寄",  "李"};
  for (const TKeyKind kind : {TKeyKind::Text, TKeyKind::Number, TKeyKind::Natural, TKeyKind::Date, TKeyKind::DateDmy,
                              TKeyKind::DateMdy, TKeyKind::Name}) {
    const TKeyOrder order(TSortKey{0, true, kind}, collator);
    TRowTable rows;
    rows.Assign(fields.size(), 1);
    std::vector<const char*> store;
    for (const std::string& field : fields) store.push_back(field.c_str());
    for (std::size_t r = 0; r < fields.size(); ++r) rows.SetRow(r, store.data() + r);
    const TRunKeys keys = order.RunKeys(rows);
    const TColumnRanks ranks = order.Rank(rows);
    for (std::size_t a = 0; a < fields.size(); ++a) {
      for (std::size_t b = 0; b < fields.size(); ++b) {
        const int compared = Sign(order.Compare(fields[a], fields[b]));
        EXPECT_EQ(Sign(TKeyOrder::CompareRunKeys(keys.OfRow(a), keys.OfRow(b))), compared)
            << static_cast<int>(kind) << ": " << fields[a] << " vs " << fields[b];
        const int byRank = (ranks.Ranks[a] > ranks.Ranks[b]) - (ranks.Ranks[a] < ranks.Ranks[b]);
        EXPECT_EQ(byRank, compared) << static_cast<int>(kind) << ": " << fields[a] << " vs " << fields[b];
      }
    }
  }
}

}  // namespace
}  // namespace lorvane
