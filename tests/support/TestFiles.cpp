/*
 * Gives tests real files to work on: a TTempDir owns a folder that goes when it does, and the free
 * functions work on plain paths. A refused mount does not throw, so callers ask Mounted() first.
 */
#include "TestFiles.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace lorvane::test {

TTempDir::TTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lorvane-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  FPath = pattern;
}

TTempDir::~TTempDir() {
  std::error_code ignored;
  // Owner permissions come back first, since remove_all may be unable to empty a folder that a
  // test made read-only.
  std::filesystem::permissions(FPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(FPath, ignored);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  // A file that cannot be opened gives an empty string, as an empty one does.
  bytes << in.rdbuf();
  return bytes.str();
}

bool FileExists(const std::string& path) {
  struct stat info {};
  // lstat does not follow links, so a dangling symbolic link counts as existing.
  return ::lstat(path.c_str(), &info) == 0;
}

std::string ListFolder(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const auto& name : names) joined += (joined.empty() ? "" : " ") + name;
  return joined;
}

TScratchMount::TScratchMount(const std::string& mountPoint, const std::string& options) : FMountPoint(mountPoint) {
  std::filesystem::create_directories(mountPoint);
  // mount() takes read-only as a flag; other options, such as "size=16k", go to tmpfs as its data
  // string.
  const bool readOnly = options == "ro";
  FMounted = ::mount("tmpfs", mountPoint.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0,
                     readOnly ? nullptr : options.c_str()) == 0;
}

TScratchMount::~TScratchMount() {
  if (FMounted) ::umount2(FMountPoint.c_str(), MNT_DETACH);
}

}  // namespace lorvane::test
