#include "encoding/FileEncoding.h"

#include <algorithm>
#include <string>
#include <vector>

#include "encoding/Utf8Check.h"
#include "io/FileRead.h"

namespace lorvane {

namespace {

constexpr std::size_t BlockBytes = std::size_t{1} << 20;

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A file read through from an offset, one block at a time. A failed read
// ends the reading and is kept, for the decision to report.
class TFileInput final : public TEncodingInput {
 public:
  TFileInput(int fd, std::int64_t size) : FFd(fd), FSize(size) {
    FStart.resize(static_cast<std::size_t>(std::min<std::int64_t>(size, EncodingSampleBytes)));
    std::size_t got = 0;
    FStatus = ReadAt(fd, 0, FStart.data(), FStart.size(), got);
    FStart.resize(got);
  }

  const TIoStatus& Status() const { return FStatus; }

  std::string_view Start() const override { return FStart; }

  TTextCheck Check(std::size_t skip, const std::string& encoding, char splitChar) override {
    TTextChecker checker(encoding, splitChar);
    ForEachBlock(static_cast<std::int64_t>(skip), FSize, [&](std::string_view block) { return checker.Add(block); });
    TTextCheck check = checker.Finish();
    check.Valid = check.Valid && FStatus.Ok();
    return check;
  }

  bool IsUtf8(std::size_t skip) override {
    // A character that runs on past a block's end is checked with the next.
    std::string carried;
    bool valid = ForEachBlock(static_cast<std::int64_t>(skip), FSize, [&](std::string_view block) {
      carried.append(block);
      std::size_t cut = carried.size();
      for (std::size_t back = 1; back <= std::min<std::size_t>(4, carried.size()); ++back) {
        if (!IsContinuation(carried[carried.size() - back])) {
          cut = carried.size() - back;
          break;
        }
      }
      const bool ok = IsValidUtf8(std::string_view(carried).substr(0, cut));
      carried.erase(0, cut);
      return ok;
    });
    return valid && FStatus.Ok() && IsValidUtf8(carried);
  }

  std::int64_t TextEnd() override {
    std::int64_t end = 0;
    // From the last block back, to the first that holds other bytes than line breaks.
    for (std::int64_t blockEnd = FSize; blockEnd > 0 && end == 0 && FStatus.Ok();) {
      const std::int64_t from = std::max<std::int64_t>(0, blockEnd - static_cast<std::int64_t>(BlockBytes));
      ForEachBlock(from, blockEnd, [&](std::string_view block) {
        const std::size_t last = block.find_last_not_of("\r\n");
        if (last != std::string_view::npos) end = from + static_cast<std::int64_t>(last) + 1;
        return true;
      });
      blockEnd = from;
    }
    return end;
  }

  bool HasByteBeyondAscii(std::int64_t before) override {
    bool found = false;
    ForEachBlock(0, std::min(before, FSize), [&](std::string_view block) {
      found = std::any_of(block.begin(), block.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
      return !found;
    });
    return found;
  }

 private:
  // Hands the bytes from `from` to `to` to `take` a block at a time, until
  // it returns false; false then, or when a read fails.
  template <typename TTake>
  bool ForEachBlock(std::int64_t from, std::int64_t to, TTake take) {
    // No larger than the bytes asked for: clearing a block that a small
    // file does not fill would cost far more than reading the file.
    const auto wanted = static_cast<std::size_t>(std::clamp<std::int64_t>(to - from, 0, BlockBytes));
    if (FBlock.size() < wanted) FBlock.resize(wanted);
    while (from < to && FStatus.Ok()) {
      const auto want = std::min(static_cast<std::size_t>(to - from), FBlock.size());
      std::size_t got = 0;
      FStatus = ReadAt(FFd, from, FBlock.data(), want, got);
      if (!FStatus.Ok()) return false;
      if (got == 0) break;
      if (!take(std::string_view(FBlock.data(), got))) return false;
      from += static_cast<std::int64_t>(got);
    }
    return FStatus.Ok();
  }

  int FFd;
  std::int64_t FSize;
  std::string FStart;
  std::vector<char> FBlock;
  TIoStatus FStatus = TIoStatus::Success();
};

}  // namespace

TEncodingDecision DecideFileEncoding(int fd, std::int64_t size, const TEncodingRequest& request, char splitChar) {
  TFileInput file(fd, size);
  TEncodingDecision decision = DecideEncoding(file, request, splitChar);
  if (!file.Status().Ok()) {
    decision = TEncodingDecision();
    decision.Error = file.Status().Reason();
    decision.ErrorDetail = file.Status().Detail();
  }
  return decision;
}

}  // namespace lorvane
