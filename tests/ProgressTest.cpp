// Progress and cancel through the loader, the row sort and the writer.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "document/TableDocument.h"
#include "output/ResultWriter.h"
#include "sort/RankTupleSort.h"
#include "sort/RowSort.h"
#include "support/Progress.h"

namespace lorvane {
namespace {

using test::ListFolder;
using test::ReadFile;
using test::TTempDir;
using test::WriteFile;

// Enough rows that every phase reports several times before it ends.
constexpr int RowCount = 200000;

std::string ManyRows() {
  std::string text;
  for (int row = 0; row < RowCount; ++row) {
    // Names take 1009 values and cities 37, at most 37333 pairs for 200000 rows, so rows tie on
    // either column and on both together. Only the third field is unique. The largest product,
    // 199999 * 7919 = 1583792081, still fits a 32-bit int; a much higher RowCount would overflow
    // it.
    text += "name" + std::to_string(row * 7919 % 1009) + ";city" + std::to_string(row % 37) + ";" +
            std::to_string(row) + "\r\n";
  }
  return text;
}

const TCollator& RootCollator() {
  // Built at the first call and kept until the program ends, so the tests share one collator and
  // the returned reference stays valid.
  static const TCollator collator("", TCodePage("UTF-8"));
  return collator;
}

// A phase as the tests name it: the stage and its key column.
struct TStage {
  TPhase Phase;
  // Counted from 0; -1 marks a stage without a key column. A stage written as {TPhase::Reading}
  // therefore matches only reports whose column is -1 too.
  std::int32_t Column = -1;
  bool operator==(const TStage&) const = default;
};

// Leaves the percentage out, so that all reports of one phase and column compare equal however far
// the work has come.
TStage StageOf(const TProgressState& state) { return {state.Phase, state.Column}; }

std::string Describe(const TStage& stage) {
  // Indexed by the numeric value of TPhase, so the names must stay in the order of its
  // enumerators.
  static const char* const Names[] = {"none", "reading", "splitting", "ranking", "sorting", "runs", "writing"};
  std::string text = Names[static_cast<int>(stage.Phase)];
  // Shown counted from 1: {TPhase::Sorting, 0} reads "sorting 1".
  if (stage.Column >= 0) text += " " + std::to_string(stage.Column + 1);
  return text;
}

// Where the listener cancels: as the stage begins, or at its first report
// after that.
enum class TCancelPoint { AtBegin, AtFirstReport };

// A progress that records every report and cancels at one chosen point.
class TRecorder {
 public:
  TRecorder() = default;
  TRecorder(TStage stage, TCancelPoint point) : FCancelAt(stage), FPoint(point), FCancels(true) {}

  TProgress& Progress() { return FProgress; }
  const std::vector<TProgressState>& Reports() const { return FReports; }
  // The reports that came after the cancel.
  std::vector<TProgressState> AfterCancel() const {
    // Without a cancel the offset is 0 and this would return every report, so check Cancelled()
    // first, as ExpectStoppedAt does.
    return {FReports.begin() + static_cast<std::ptrdiff_t>(FCancelledAfter), FReports.end()};
  }
  // Zero can mean "not yet" because Record stores the report before it notes the count, which is
  // then at least 1.
  bool Cancelled() const { return FCancelledAfter > 0; }

 private:
  void Record(const TProgressState& state) {
    FReports.push_back(state);
    // The report is recorded first in any case; from here on a recorder that has cancelled once
    // only listens.
    if (!FCancels || Cancelled() || StageOf(state) != FCancelAt) return;
    // The current report is already the last element, so the one before it sits at size() - 2. The
    // stage begins if there is none, or if that one belongs to another stage.
    const bool begins = FReports.size() < 2 || StageOf(FReports[FReports.size() - 2]) != FCancelAt;
    // Comparing the two flags covers both points: AtBegin fires when the stage begins,
    // AtFirstReport when it does not, which is the second report of the stage in a row. A stage
    // that reported only once would never trigger the latter.
    if (begins == (FPoint == TCancelPoint::AtBegin)) {
      FProgress.Cancel();
      // Counts the cancelling report itself: a cancel at the second report stores 2, and
      // AfterCancel starts with the third.
      FCancelledAfter = FReports.size();
    }
  }

  TStage FCancelAt{TPhase::None};
  TCancelPoint FPoint = TCancelPoint::AtBegin;
  bool FCancels = false;
  std::vector<TProgressState> FReports;
  std::size_t FCancelledAfter = 0;
  // The listener keeps this recorder's address, so the recorder must stay where it was built while
  // work reports to it. Being declared last, the progress is built after the fields Record uses
  // and destroyed before them.
  TProgress FProgress{[this](const TProgressState& state) { Record(state); }};
};

// Within each stage the percentage only grows, and every stage but the last
// one reported reaches 100 %. Returns the stages in the order they came.
std::vector<TStage> CheckReports(const std::vector<TProgressState>& reports, bool lastComplete) {
  std::vector<TStage> stages;
  for (std::size_t k = 0; k < reports.size(); ++k) {
    const TStage stage = StageOf(reports[k]);
    // Neighbouring reports of one stage merge into one entry: reading 0, reading 100, splitting 0
    // gives {reading, splitting}. A stage that came back later would be listed again and so break
    // a comparison with the expected list.
    if (stages.empty() || stage != stages.back()) {
      if (!stages.empty()) {
        EXPECT_EQ(reports[k - 1].Percent, 100) << Describe(stages.back()) << " ended short";
      }
      stages.push_back(stage);
    } else {
      // Strictly greater, so a percentage reported twice in a row fails as well.
      EXPECT_GT(reports[k].Percent, reports[k - 1].Percent) << Describe(stage) << " went back or repeated";
    }
  }
  // Cancelled work passes false here, since its last stage may end at any percentage.
  if (lastComplete && !reports.empty()) {
    EXPECT_EQ(reports.back().Percent, 100) << Describe(stages.back());
  }
  return stages;
}

class ProgressTest : public testing::Test {
 protected:
  // Runs before each test, and the fixture has a folder of its own, so what one test saves or
  // cancels cannot reach another.
  void SetUp() override { WriteFile(Input(), ManyRows()); }

  std::string Input() const { return FDir.File("in.txt"); }
  std::string Output() const { return FDir.File("out.txt"); }

  // Loads the input and sorts it by column 3 descending, so that the order
  // a cancelled sort must keep is not simply the file's.
  TTableDocument Loaded() const {
    // No progress is passed here, so a test's recorder sees only the work under test. The checks
    // are EXPECT because ASSERT needs a function that returns void.
    TTableDocument document;
    document.SetFileName(Input());
    EXPECT_EQ(document.LoadDocument().Status, TLoadStatus::Loaded);
    EXPECT_TRUE(SortRowOrder(document, {TSortKey{2, false}}, RootCollator()));
    return document;
  }

  TTempDir FDir;
};

// Sort by column 2, then column 1 descending: passes run column 1, then 2.
const std::vector<TSortKey> TwoKeys = {TSortKey{1, true}, TSortKey{0, false}};

TEST_F(ProgressTest, EveryPhaseReportsGrowingWorkUpToTheWhole) {
  TRecorder recorder;
  TProgress& progress = recorder.Progress();
  TTableDocument document;
  document.SetFileName(Input());
  // One progress goes through load, sort and save, so their reports form a single list whose order
  // can be checked from end to end.
  ASSERT_EQ(document.LoadDocument(&progress).Status, TLoadStatus::Loaded);
  ASSERT_TRUE(SortRowOrder(document, TwoKeys, RootCollator(), &progress));
  ASSERT_TRUE(SaveDocument(document, Output(), &progress).Ok());

  const std::vector<TStage> expected = {{TPhase::Reading},    {TPhase::Splitting},  {TPhase::Ranking, 0},
                                        {TPhase::Sorting, 0}, {TPhase::Ranking, 1}, {TPhase::Sorting, 1},
                                        {TPhase::Writing}};
  EXPECT_EQ(CheckReports(recorder.Reports(), true), expected);
  // With seven stages this asks for more than 21 reports; a start and an end for each stage would
  // give only 14.
  EXPECT_GT(recorder.Reports().size(), 3 * expected.size()) << "too few reports to show progress";
  EXPECT_EQ(progress.State(), recorder.Reports().back());
}

// One sort over every key ranks and orders the most significant key first,
// then the next among the rows tied so far.
TEST_F(ProgressTest, TheOneSortRanksAndOrdersEachKeyMostSignificantFirst) {
  TRecorder recorder;
  TProgress& progress = recorder.Progress();
  TTableDocument document;
  document.SetFileName(Input());
  ASSERT_EQ(document.LoadDocument(&progress).Status, TLoadStatus::Loaded);
  // Same keys as in the test above but the opposite column order: here column 1, the first key in
  // TwoKeys, is ranked and sorted before column 0.
  ASSERT_TRUE(SortRowOrderAtOnce(document, TwoKeys, RootCollator(), &progress));

  const std::vector<TStage> expected = {{TPhase::Reading},    {TPhase::Splitting},  {TPhase::Ranking, 1},
                                        {TPhase::Sorting, 1}, {TPhase::Ranking, 0}, {TPhase::Sorting, 0}};
  EXPECT_EQ(CheckReports(recorder.Reports(), true), expected);
}

struct TCancelCase {
  std::string Name;
  TStage Stage;
  TCancelPoint Point;
  // GoogleTest finds this overload by argument-dependent lookup and prints the name for a failed
  // case instead of its raw bytes.
  friend void PrintTo(const TCancelCase& c, std::ostream* out) { *out << c.Name; }
};

std::vector<TCancelCase> CancelCases(std::vector<TStage> stages) {
  std::vector<TCancelCase> cases;
  for (const TStage& stage : stages) {
    std::string name = Describe(stage);
    // GoogleTest accepts only letters, digits and underscores in a parameter's name, so "ranking
    // 2" becomes "ranking_2". Names must also be unique within a suite, which the suffix for the
    // cancel point ensures for distinct stages.
    for (char& c : name) c = c == ' ' ? '_' : c;
    cases.push_back({name + "_at_begin", stage, TCancelPoint::AtBegin});
    cases.push_back({name + "_at_first_report", stage, TCancelPoint::AtFirstReport});
  }
  return cases;
}

std::string CaseName(const testing::TestParamInfo<TCancelCase>& c) { return c.param.Name; }

// Checks that the work stopped where it was cancelled: nothing reported
// after it but, at most, the report that saw the cancel finish its stage.
void ExpectStoppedAt(const TRecorder& recorder, const TStage& stage) {
  // Stops this helper if no cancel took place; otherwise a cancel point that is never reached
  // would go on to the checks below with every report counted as a later one.
  ASSERT_TRUE(recorder.Cancelled()) << "the cancel point was never reached";
  CheckReports(recorder.Reports(), false);
  for (const TProgressState& later : recorder.AfterCancel()) EXPECT_EQ(StageOf(later), stage) << "went on";
}

class LoadCancel : public ProgressTest, public testing::WithParamInterface<TCancelCase> {};

TEST_P(LoadCancel, LeavesTheDocumentEmpty) {
  const TCancelCase& c = GetParam();
  TRecorder recorder(c.Stage, c.Point);
  // The document starts out full and sorted, so the zero counts below show that a cancelled load
  // drops the earlier rows and their order, while the file name stays.
  TTableDocument document = Loaded();

  const TLoadResult result = document.LoadDocument(&recorder.Progress());

  EXPECT_EQ(result.Status, TLoadStatus::Cancelled);
  EXPECT_EQ(document.RowCount(), 0);
  EXPECT_EQ(document.ColCount(), 0);
  EXPECT_TRUE(document.RowOrder().empty());
  EXPECT_EQ(document.FileName(), Input());
  ExpectStoppedAt(recorder, c.Stage);
}

INSTANTIATE_TEST_SUITE_P(Phases, LoadCancel, testing::ValuesIn(CancelCases({{TPhase::Reading}, {TPhase::Splitting}})),
                         CaseName);

class SortCancel : public ProgressTest, public testing::WithParamInterface<TCancelCase> {};

TEST_P(SortCancel, LeavesTheOrderAsItWasBeforeEveryPass) {
  const TCancelCase& c = GetParam();
  TRecorder recorder(c.Stage, c.Point);
  TTableDocument document = Loaded();
  const TRowOrder before = document.RowOrder();

  // The pass for column 0 runs first, so a cancel in ranking or sorting column 1 comes after a
  // whole pass is done. The order must still be the one from before the call, not the result of
  // that pass.
  EXPECT_FALSE(SortRowOrder(document, TwoKeys, RootCollator(), &recorder.Progress()));

  EXPECT_TRUE(document.RowOrder() == before);
  ExpectStoppedAt(recorder, c.Stage);
}

INSTANTIATE_TEST_SUITE_P(Phases, SortCancel,
                         testing::ValuesIn(CancelCases(
                             {{TPhase::Ranking, 1}, {TPhase::Sorting, 1}, {TPhase::Ranking, 0}, {TPhase::Sorting, 0}})),
                         CaseName);

class OneSortCancel : public ProgressTest, public testing::WithParamInterface<TCancelCase> {};

TEST_P(OneSortCancel, LeavesTheOrderAsItWas) {
  const TCancelCase& c = GetParam();
  TRecorder recorder(c.Stage, c.Point);
  TTableDocument document = Loaded();
  const TRowOrder before = document.RowOrder();

  // Column 1 leads in this sort, so the cases for column 0 cancel while the rows are already
  // ordered by the first key; even then nothing of that may show in the document.
  EXPECT_FALSE(SortRowOrderAtOnce(document, TwoKeys, RootCollator(), &recorder.Progress()));

  // Compared inside EXPECT_TRUE, so a failure does not try to print the orders of 200000 rows.
  EXPECT_TRUE(document.RowOrder() == before);
  ExpectStoppedAt(recorder, c.Stage);
}

INSTANTIATE_TEST_SUITE_P(Phases, OneSortCancel,
                         testing::ValuesIn(CancelCases(
                             {{TPhase::Ranking, 1}, {TPhase::Sorting, 1}, {TPhase::Ranking, 0}, {TPhase::Sorting, 0}})),
                         CaseName);

class SaveCancel : public ProgressTest, public testing::WithParamInterface<TCancelCase> {};

TEST_P(SaveCancel, KeepsTheOldFileAndLeavesNoTemporaryFile) {
  const TCancelCase& c = GetParam();
  TRecorder recorder(c.Stage, c.Point);
  const TTableDocument document = Loaded();
  WriteFile(Output(), "the old contents\n");
  // Listed after the old output is written, so that the listing includes it and any extra file
  // left by the save makes the comparison below fail.
  const std::string folderBefore = ListFolder(FDir.Path());

  const TIoStatus status = SaveDocument(document, Output(), &recorder.Progress());

  EXPECT_TRUE(status.WasCancelled()) << status.Reason();
  EXPECT_EQ(ReadFile(Output()), "the old contents\n");
  EXPECT_EQ(ListFolder(FDir.Path()), folderBefore);
  ExpectStoppedAt(recorder, c.Stage);
}

INSTANTIATE_TEST_SUITE_P(Phases, SaveCancel, testing::ValuesIn(CancelCases({{TPhase::Writing}})), CaseName);

TEST(QuickSortCancel, AnswersWithinTheFirstRangesAndCallsNoSetItem) {
  // One range of all the items is partitioned first: a cancel must be seen
  // inside it, not only between ranges.
  std::vector<std::size_t> items(1 << 20);
  // Values fall from 1048576 to 1, the reverse of the order the comparison asks for, so a sort
  // that ignored the cancel would have to move items.
  for (std::size_t k = 0; k < items.size(); ++k) items[k] = items.size() - k;
  const std::vector<std::size_t> before = items;
  int compares = 0;
  struct TData {
    std::vector<std::size_t>* Items;
    int* Compares;
    TProgress* Progress;
  };
  TProgress progress;
  TData data{&items, &compares, &progress};
  // The item handed out is a pointer into the vector, not a copy of the value; the comparison
  // reads the value back through it.
  const auto get = [](TItem& item, void* handle, std::size_t index) {
    item = &(*static_cast<TData*>(handle)->Items)[index];
    return true;
  };
  // Reaching this is a failure in itself, and clearing the items makes the final comparison with
  // their former state fail too.
  const auto set = [](void*& handle, std::size_t, TItem) {
    ADD_FAILURE() << "SetItem called after a cancel";
    static_cast<TData*>(handle)->Items->clear();
    return true;
  };
  const auto compare = [](void* handle, std::size_t index, TItem item, std::int32_t) -> std::int32_t {
    auto& d = *static_cast<TData*>(handle);
    // Tests for equality, so the cancel is sent exactly once, in the middle of the thousandth
    // comparison, which still returns its proper result.
    if (++*d.Compares == 1000) d.Progress->Cancel();
    const std::size_t left = (*d.Items)[index];
    const std::size_t right = *static_cast<std::size_t*>(item);
    return (left > right) - (left < right);
  };

  EXPECT_FALSE(StableQuickSort(&data, items.size(), true, get, set, compare, 0, &progress));
  EXPECT_EQ(items, before);
  // Leaves fewer than 100 comparisons after the cancel. Partitioning the full range takes about
  // one comparison per item, over a million, so a check made only between ranges would far exceed
  // this limit.
  EXPECT_LT(compares, 1100) << "the first partition ran on after the cancel";
}

}  // namespace
}  // namespace lorvane
