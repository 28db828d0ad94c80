#pragma once

// Temporary files and folders for the tests, removed again afterwards.

#include <string>

namespace lorvane::test {

// Whether this build runs under AddressSanitizer, which reserves address
// space of its own: limits on it (ulimit -v) are then no test of the program.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool UnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool UnderAddressSanitizer = true;
#else
constexpr bool UnderAddressSanitizer = false;
#endif
#else
constexpr bool UnderAddressSanitizer = false;
#endif

class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::string& Path() const { return FPath; }
  std::string File(const std::string& name) const { return FPath + "/" + name; }

 private:
  std::string FPath;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
// The names in a folder, without "." and "..", sorted.
std::string ListFolder(const std::string& path);

// A small tmpfs mounted for one test, when this process may mount one.
class TScratchMount {
 public:
  // `options` as for mount -o, such as "size=16k" or "ro".
  TScratchMount(const std::string& mountPoint, const std::string& options);
  ~TScratchMount();
  TScratchMount(const TScratchMount&) = delete;
  TScratchMount& operator=(const TScratchMount&) = delete;

  bool Mounted() const { return FMounted; }

 private:
  std::string FMountPoint;
  bool FMounted = false;
};

}  // namespace lorvane::test
