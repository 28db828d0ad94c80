#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace lorvane {

// What kind of failure it was, with the values a message about it needs,
// so that a program can word it in its user's language; the reason is the
// same in English.
enum class TFailureKind {
  Other,              // no kind: the detail of a success; every failure names one of those below
  Cancelled,          // the user stopped the work
  System,             // the system refused: Errno
  NotRegularFile,     // a folder, a device
  ReadOnlyFile,       // the file to replace has no write permission for anyone
  ForeignLink,        // a symbolic link another user owns in a shared sticky folder, not followed
  NotEnoughMemory,    //
  UnknownEncoding,    // Encoding is not a name ICU knows
  Utf32Mark,          // the file starts with Encoding's byte-order mark
  InvalidBytes,       // not valid Encoding at ByteOffset; Truncated: the file ends inside a character
  SeparatorNotAscii,  // the separator is no ASCII character, in a multi-byte Encoding file
  NotCuttable,     // an Encoding file whose separator byte occurs inside characters and that does not convert exactly
  Unwritable,      // a text cannot be written in Encoding
  MalformedQuote,  // a quoted field not well formed, at ByteOffset, where quotes must be read
  FileChanged,     // the file changed while it was read
  DamagedRun,      // a temporary file became shorter while it was read
  TooFewDescriptors,  // the limit on open files leaves too few for the temporary runs
  RowTooLong,         // a row of 4 GiB or more, whose fields the row table cannot place
  Last = RowTooLong,
};

struct TFailureDetail {
  TFailureKind Kind = TFailureKind::Other;
  int Errno = 0;
  std::string Encoding;
  std::int64_t ByteOffset = 0;
  std::int64_t Line = 0;  // MalformedQuote: the line of the field, from 1
  bool Truncated = false;
};

// The detail of a failure of `kind`, in a file of `encoding` where it says.
inline TFailureDetail FailureOf(TFailureKind kind, std::string encoding = {}) {
  TFailureDetail detail;
  detail.Kind = kind;
  detail.Encoding = std::move(encoding);
  return detail;
}

// The outcome of an operation on a file: success, or the reason it failed,
// worded as the system words it ("No space left on device"). A caller that
// drops one would lose a failure, so the compiler says so.
class [[nodiscard]] TIoStatus {
 public:
  static TIoStatus Success() { return TIoStatus(); }
  static TIoStatus Failure(std::string reason, TFailureDetail detail);
  static TIoStatus FromErrno(int error);
  // A file could not be made in `folder`: the folder, not the file asked
  // about, is what the user has to look at.
  static TIoStatus InFolder(std::string folder, int error);
  // The user stopped the operation; not a fault to report.
  static TIoStatus Cancelled();
  static TIoStatus NotEnoughMemory();

  bool Ok() const { return FReason.empty(); }
  bool WasCancelled() const { return FCancelled; }
  const std::string& Reason() const { return FReason; }
  // The folder at fault, for a failure made by InFolder; else empty.
  const std::string& Folder() const { return FFolder; }
  const TFailureDetail& Detail() const { return FDetail; }

 private:
  std::string FReason;
  std::string FFolder;
  TFailureDetail FDetail;
  bool FCancelled = false;
};

// The reason given whenever memory runs out, whatever it was wanted for.
extern const char* const NotEnoughMemoryReason;

}  // namespace lorvane
