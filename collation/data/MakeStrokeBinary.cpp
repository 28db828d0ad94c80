// Writes the national stroke order as ICU's binary form, a C++ source file
// of its bytes, so that the program opens it at once instead of reading the
// rules at every start.
//
//   MakeStrokeBinary OUT.cpp
#include <unicode/ucol.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "collation/StrokeRules.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MakeStrokeBinary OUT.cpp\n");
    return 2;
  }
  const std::u16string rules = lorvane::NationalStrokeRules();
  UParseError where{};
  UErrorCode error = U_ZERO_ERROR;
  const std::unique_ptr<UCollator, decltype(&ucol_close)> collator(
      ucol_openRules(rules.data(), static_cast<std::int32_t>(rules.size()), UCOL_DEFAULT, UCOL_DEFAULT, &where, &error),
      ucol_close);
  std::vector<std::uint8_t> binary;
  // A failed build skips this, so that the first error and the place in the rules reach the
  // message below.
  if (U_SUCCESS(error)) {
    // The first call, with no buffer, only asks for the size. It reports a buffer overflow, which
    // is cleared because ICU functions do nothing when handed a failed status; the second call
    // then writes the bytes.
    const std::int32_t size = ucol_cloneBinary(collator.get(), nullptr, 0, &error);
    error = U_ZERO_ERROR;
    binary.resize(static_cast<std::size_t>(size));
    ucol_cloneBinary(collator.get(), binary.data(), size, &error);
  }
  if (U_FAILURE(error)) {
    std::fprintf(stderr, "MakeStrokeBinary: ICU cannot build the order (%s at rule %d)\n", u_errorName(error),
                 static_cast<int>(where.offset));
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << "// Made by the build (MakeStrokeBinary) from collation/data/StrokeOrder.txt.\n"
         "#include <cstdint>\n"
         "namespace lorvane {\n"
         "extern const unsigned char StrokeOrderBinary[];\n"
         "extern const std::int32_t StrokeOrderBinarySize;\n"
         "alignas(16) const unsigned char StrokeOrderBinary[] = {\n";
  // The cast makes each byte print as a number instead of a character. A line ends after every
  // 32nd byte, at i = 31, 63 and so on; the trailing comma is valid in an initializer.
  for (std::size_t i = 0; i < binary.size(); ++i) out << static_cast<int>(binary[i]) << (i % 32 == 31 ? ",\n" : ",");
  out << "};\nconst std::int32_t StrokeOrderBinarySize = " << binary.size() << ";\n}  // namespace lorvane\n";
  // Closed before the test, so that a failure to flush the last bytes also gives exit code 1.
  out.close();
  return out ? 0 : 1;
}
