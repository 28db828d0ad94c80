// Writes a deterministic delimited test file to standard output: LINES lines
// of five ";"-separated fields, UTF-8, LF line breaks:
//   name   Latin or Chinese, about 16,000 distinct values
//   city   one of 40, so many ties
//   number 0 … 999,999
//   date   1950-01-01 … 2024-12-28
//   text   a few words of free text, rarely repeated
// Usage: lorvane-generate LINES
//
// With --syllables it writes a dictionary-like table instead: LINES lines of
// three Tab-separated fields, mostly distinct short keys:
//   key    one to four romanised syllables with tone digits ("zhong1 guo2")
//   number 0 … 99,999
//   gloss  one or two English words
// Usage: lorvane-generate --syllables LINES
//
// With --wide it writes a wide table instead: LINES lines of COLUMNS
// one-digit fields, ";"-separated. Every third line repeats an earlier
// one, every other such line but for one field in the second half, so that
// rows tie on most or all of their columns. Meant for a few lines: it keeps
// them all.
// Usage: lorvane-generate --wide COLUMNS LINES

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr unsigned FixedSeed = 20261215;

const std::vector<std::string> LatinGiven = {
    "Alice",  "alice",  "Bob",     "bob",  "Carol",  "Dave",  "Eve",    "Frank", "Grace", "Heidi",
    "Ivan",   "Judy",   "Mallory", "Niaj", "Olivia", "Peggy", "Rupert", "Sybil", "Trent", "Victor",
    "Walter", "Xavier", "Yolanda", "Zoe",  "émile",  "Ørjan", "Łukasz", "Renée", "Åsa",   "Søren"};
const std::vector<std::string> LatinFamily = {
    "Smith",  "Jones",  "Brown",    "Taylor",   "Wilson", "Davies", "Evans",    "Thomas", "Johnson", "Roberts",
    "Walker", "Wright", "Robinson", "Thompson", "White",  "Hughes", "Edwards",  "Green",  "Hall",    "Wood",
    "Harris", "Lewis",  "Martin",   "Jackson",  "Clarke", "Clark",  "Turner",   "Hill",   "Scott",   "Cooper",
    "Morris", "Ward",   "Moore",    "King",     "Watson", "Baker",  "Harrison", "Morgan", "Patel",   "Young"};
const std::vector<std::string> ChineseFamily = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                                "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗",
                                                "郑", "梁", "谢", "宋", "唐", "许", "韩", "冯", "邓", "曹"};
const std::vector<std::string> ChineseGiven = {
    "伟",   "芳",   "娜",   "秀英", "敏",   "静",   "丽",   "强",   "磊",   "军",   "洋",   "勇",   "艳",
    "杰",   "娟",   "涛",   "明",   "超",   "秀兰", "霞",   "平",   "刚",   "桂英", "华",   "建国", "红",
    "玉兰", "浩",   "婷",   "鹏",   "辉",   "欣",   "宇",   "晨",   "思远", "子涵", "雨桐", "梓轩", "一诺",
    "欣怡", "浩然", "诗涵", "俊杰", "佳怡", "嘉豪", "雅婷", "志强", "文博", "天佑", "晓明"};
const std::vector<std::string> Cities = {
    "北京",   "上海",   "广州",  "深圳",  "天津",     "重庆",   "成都",      "武汉", "杭州",   "南京",
    "西安",   "长沙",   "沈阳",  "青岛",  "郑州",     "大连",   "苏州",      "厦门", "宁波",   "济南",
    "哈尔滨", "长春",   "福州",  "合肥",  "昆明",     "南昌",   "贵阳",      "太原", "石家庄", "兰州",
    "Berlin", "London", "Paris", "Tokyo", "New York", "Zürich", "São Paulo", "Oslo", "Madrid", "Rome"};
const std::vector<std::string> Words = {"order", "shipped", "pending",  "备注",    "已发货",   "待处理",  "客户",
                                        "退款",  "VIP",     "快递",     "invoice", "paid",     "urgent",  "normal",
                                        "返修",  "check",   "地址变更", "gift",    "discount", "电话联系"};

const std::vector<std::string> Initials = {"",  "b", "p", "m",  "f",  "d",  "t", "n", "l", "g", "k", "h",
                                           "j", "q", "x", "zh", "ch", "sh", "r", "z", "c", "s", "y", "w"};
const std::vector<std::string> Finals = {"a",   "o",   "e",   "i",  "u",   "ai",  "ei",   "ao",  "ou", "an",   "en",
                                         "ang", "eng", "ong", "ia", "ie",  "iao", "iu",   "ian", "in", "iang", "ing",
                                         "ua",  "uo",  "uai", "ui", "uan", "un",  "uang", "ue",  "er"};
const std::vector<std::string> Glosses = {"water", "fire",   "tree",  "mountain", "river", "to go", "to eat", "big",
                                          "small", "person", "heart", "hand",     "door",  "sky",   "earth",  "moon",
                                          "sun",   "book",   "word",  "road",     "horse", "bird",  "fish",   "rain"};

template <typename TRandom>
const std::string& Pick(const std::vector<std::string>& list, TRandom& random) {
  return list[random() % list.size()];
}

}  // namespace

// Every draw is its own statement: the order in which a compiler evaluates
// operands is unspecified, and the file must be the same everywhere.
void WriteSyllables(long lines) {
  std::mt19937 random(FixedSeed);
  const auto draw = [&random](unsigned below) { return static_cast<unsigned>(random() % below); };
  std::string line;
  for (long i = 0; i < lines; ++i) {
    line.clear();
    const unsigned syllables = 1 + draw(4);
    for (unsigned s = 0; s < syllables; ++s) {
      if (s > 0) line += " ";
      line += Pick(Initials, random);
      line += Pick(Finals, random);
      line += std::to_string(1 + draw(5));
    }
    line += "\t";
    line += std::to_string(draw(100000));
    line += "\t";
    line += Pick(Glosses, random);
    if (draw(2) == 0) {
      line += " ";
      line += Pick(Glosses, random);
    }
    line += "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
}

void WriteWide(long lines, long columns) {
  std::mt19937 random(FixedSeed);
  const auto draw = [&random](unsigned long below) { return static_cast<unsigned long>(random() % below); };
  std::vector<std::string> written;
  for (long i = 0; i < lines; ++i) {
    std::string line;
    if (i % 3 == 2) {
      line = written[draw(static_cast<unsigned long>(i))];
      if (i % 6 == 5 && columns > 1) {
        // Fields are one digit and a separator each.
        char& field =
            line[2 * (static_cast<unsigned long>(columns) / 2 + draw(static_cast<unsigned long>(columns) / 2))];
        field = field == '9' ? '0' : static_cast<char>(field + 1);
      }
    } else {
      for (long column = 0; column < columns; ++column) {
        if (column > 0) line += ";";
        line += static_cast<char>('0' + draw(10));
      }
    }
    written.push_back(line);
    line += "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
}

int main(int argc, char** argv) {
  const bool syllables = argc == 3 && std::string(argv[1]) == "--syllables";
  const bool wide = argc == 4 && std::string(argv[1]) == "--wide";
  if (argc != 2 && !syllables && !wide) {
    std::fprintf(stderr, "Usage: lorvane-generate [--syllables | --wide COLUMNS] LINES\n");
    return 2;
  }
  const long lines = std::strtol(argv[argc - 1], nullptr, 10);
  if (syllables) {
    WriteSyllables(lines);
    return 0;
  }
  if (wide) {
    WriteWide(lines, std::strtol(argv[2], nullptr, 10));
    return 0;
  }
  std::mt19937 random(FixedSeed);
  const auto draw = [&random](unsigned below) { return static_cast<unsigned>(random() % below); };
  std::string line;
  for (long i = 0; i < lines; ++i) {
    line.clear();
    if (draw(2) == 0) {
      line += Pick(LatinGiven, random);
      line += " ";
      line += Pick(LatinFamily, random);
    } else {
      line += Pick(ChineseFamily, random);
      line += Pick(ChineseGiven, random);
      if (draw(3) == 0) line += ChineseGiven[draw(10)];
    }
    line += ";";
    line += Pick(Cities, random);
    line += ";";
    line += std::to_string(draw(1000000));
    const unsigned year = 1950 + draw(75);
    const unsigned month = 1 + draw(12);
    const unsigned day = 1 + draw(28);
    char date[16];
    std::snprintf(date, sizeof date, "%04u-%02u-%02u", year, month, day);
    line += ";";
    line += date;
    line += ";";
    const unsigned words = 3 + draw(5);
    for (unsigned w = 0; w < words; ++w) {
      if (w > 0) line += " ";
      line += Pick(Words, random);
    }
    line += " #";
    line += std::to_string(draw(1000000));
    line += "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  return 0;
}
