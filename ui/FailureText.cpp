/*
 * Turns a failure's kind and details into the text shown to the user. System errors are looked up
 * by errno in a table, while the other kinds pick a fixed text and fill in the encoding, line or
 * byte offset where it has places for them. The raw reason is used only for an errno the table
 * lacks and for a failure of no particular kind.
 */
#include "ui/FailureText.h"

#include <cerrno>

#include "ui/Strings.h"

namespace lorvane::ui {

namespace {

// The system's refusals a user meets with files, in Chinese.
constexpr struct {
  int Errno;
  const char* Text;
} SystemErrors[] = {
    {ENOENT, ErrorNoEntry},
    {EACCES, ErrorNoPermission},
    {EPERM, ErrorNoPermission},
    {ENOSPC, ErrorNoSpace},
    {EDQUOT, ErrorQuota},
    {EROFS, ErrorReadOnly},
    {EISDIR, ErrorIsFolder},
    {ENOTDIR, ErrorNotFolder},
    {ENAMETOOLONG, ErrorNameTooLong},
    {ELOOP, ErrorLinkLoop},
    {EIO, ErrorInputOutput},
    {EFBIG, ErrorFileTooLarge},
    {EMFILE, ErrorTooManyFiles},
    {ENFILE, ErrorTooManyFiles},
    {ETXTBSY, ErrorBusy},
    {EBUSY, ErrorBusy},
    {ENOMEM, NotEnoughMemoryReasonText},
};

// For a known errno the reason is dropped, so ENOSPC gives just ErrorNoSpace; any other gives its
// number together with the reason.
QString SystemText(const std::string& reason, int error) {
  for (const auto& known : SystemErrors) {
    if (known.Errno == error) return QString::fromUtf8(known.Text);
  }
  // The reason goes in last: a "%1" inside it would otherwise be taken for a place to fill by the
  // next arg().
  return QString::fromUtf8(ErrorSystemOther).arg(error).arg(QString::fromLocal8Bit(reason.c_str()));
}

}  // namespace

QString FailureText(const std::string& reason, const TFailureDetail& detail) {
  const QString encoding = QString::fromStdString(detail.Encoding);
  // There is no default, so a compiler that warns about switches can name a kind without a case;
  // such a kind would end at the raw reason below.
  switch (detail.Kind) {
    case TFailureKind::System: return SystemText(reason, detail.Errno);
    case TFailureKind::Cancelled: return QString::fromUtf8(ErrorCancelled);
    case TFailureKind::NotRegularFile: return QString::fromUtf8(ErrorNotRegularFile);
    case TFailureKind::ReadOnlyFile: return QString::fromUtf8(ErrorReadOnlyFile);
    case TFailureKind::ForeignLink: return QString::fromUtf8(ErrorForeignLink);
    case TFailureKind::NotEnoughMemory: return QString::fromUtf8(NotEnoughMemoryReasonText);
    case TFailureKind::UnknownEncoding: return QString::fromUtf8(ErrorUnknownEncoding).arg(encoding);
    case TFailureKind::Utf32Mark: return QString::fromUtf8(ErrorUtf32Mark).arg(encoding);
    case TFailureKind::InvalidBytes: {
      const QString text =
          QString::fromUtf8(ErrorInvalidBytes).arg(encoding).arg(static_cast<qlonglong>(detail.ByteOffset));
      // Added after the places are filled, for input that breaks off in the middle of a character.
      return detail.Truncated ? text + QString::fromUtf8(ErrorEndsInsideCharacter) : text;
    }
    case TFailureKind::SeparatorNotAscii: return QString::fromUtf8(ErrorSeparatorNotAscii).arg(encoding);
    case TFailureKind::NotCuttable: return QString::fromUtf8(ErrorNotCuttable).arg(encoding);
    case TFailureKind::Unwritable: return QString::fromUtf8(ErrorUnwritable).arg(encoding);
    case TFailureKind::MalformedQuote:
      return QString::fromUtf8(ErrorMalformedQuote)
          .arg(static_cast<qlonglong>(detail.Line))
          .arg(static_cast<qlonglong>(detail.ByteOffset));
    case TFailureKind::FileChanged: return QString::fromUtf8(ErrorFileChanged);
    case TFailureKind::DamagedRun: return QString::fromUtf8(ErrorDamagedRun);
    case TFailureKind::TooFewDescriptors: return QString::fromUtf8(ErrorTooFewDescriptors);
    case TFailureKind::RowTooLong: return QString::fromUtf8(ErrorRowTooLong);
    case TFailureKind::Other: break;
  }
  return QString::fromLocal8Bit(reason.c_str());
}

}  // namespace lorvane::ui
