#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CliRun.h"
#include "TestFiles.h"

namespace lorvane {
namespace {

using test::RunCli;
using test::TRun;
using test::TTempDir;

// A value of the kind a placeholder of the usage text stands for.
std::string SampleValue(const std::string& placeholder) {
  const std::map<std::string, std::string> samples = {
      {"SEP", "tab"}, {"COL[:DIR][:KIND]", "1:desc:text"}, {"NAME", "UTF-8"}, {"OUT", "-"}, {"SIZE", "1M"},
      {"DIR", "."},   {"LOCALE", "zh-u-co-stroke"},        {"MODE", "on"},
  };
  const auto sample = samples.find(placeholder);
  return sample == samples.end() ? placeholder : sample->second;
}

// The options that the usage text lists at the start of a line, each with
// a sample value where the text shows one ("-k COL", "--buffer-size=SIZE").
std::vector<std::vector<std::string>> ListedOptions(const std::string& usage) {
  std::vector<std::vector<std::string>> options;
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos || first > 6 || line[first] != '-') continue;
    std::istringstream words(line.substr(first, line.find("  ", first) - first));
    std::vector<std::string> names;
    std::string value;
    bool joined = false;
    for (std::string word; words >> word;) {
      if (word.back() == ',') word.pop_back();
      if (!word.starts_with('-')) {
        value = SampleValue(word);
      } else if (const std::size_t equals = word.find('='); equals != std::string::npos) {
        names.push_back(word.substr(0, equals));
        value = SampleValue(word.substr(equals + 1));
        joined = true;
      } else {
        names.push_back(word);
      }
    }
    for (const std::string& name : names) {
      if (value.empty()) {
        options.push_back({name});
      } else if (joined && name.starts_with("--")) {
        options.push_back({name + "=" + value});
      } else {
        options.push_back({name, value});
      }
    }
  }
  return options;
}

// Every option the usage text lists is one the parser takes: the help and
// the parser cannot drift apart unseen.
TEST(Usage, TheParserTakesEveryOptionOfTheHelpText) {
  TTempDir dir;
  const TRun help = RunCli(dir, {"--help"});
  ASSERT_EQ(help.Exit, 0);

  const std::vector<std::vector<std::string>> options = ListedOptions(help.Out);
  EXPECT_GE(options.size(), 14u) << help.Out;
  for (std::vector<std::string> option : options) {
    if (option.front() == "-h" || option.front() == "--help" || option.front() == "--version") continue;
    // -c writes nothing, and so takes no -o.
    if (option.front() != "-c" && option.front() != "--check") option.insert(option.end(), {"-o", "-"});
    option.push_back("in.txt");
    test::WriteFile(dir.File("in.txt"), "b\na\n");
    const TRun run = RunCli(dir, option);
    EXPECT_NE(run.Exit, 2) << option.front() << ": " << run.Err;
  }
}

}  // namespace
}  // namespace lorvane
