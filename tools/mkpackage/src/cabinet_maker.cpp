#include "mkpackage/cabinet_maker.h"

#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <system_error>

extern char** environ;

namespace mkpackage {

namespace {

bool RunProgram(const std::vector<std::string>& args, std::string& error) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    error = "cannot start " + args[0];
    return false;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = args[0] + " failed";
    return false;
  }
  return true;
}

bool ReadFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

std::vector<size_t> GroupSizes(size_t count, int volumeCount) {
  std::vector<size_t> sizes;
  const size_t groups = static_cast<size_t>(volumeCount);
  for (size_t g = 0; g < groups; ++g) sizes.push_back(count / groups + (g < count % groups ? 1 : 0));
  return sizes;
}

bool MakeCabinets(const std::vector<std::filesystem::path>& files, int volumeCount, bool compress,
                  const std::filesystem::path& workFolder, std::vector<std::vector<uint8_t>>& volumes,
                  std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(workFolder, ec);
  volumes.clear();
  size_t next = 0;
  for (size_t size : GroupSizes(files.size(), volumeCount)) {
    const std::filesystem::path cabinet = workFolder / ("volume" + std::to_string(volumes.size() + 1) + ".cab");
    std::filesystem::remove(cabinet, ec);
    std::vector<std::string> args = {"gcab", "-c", "-n"};
    if (compress) args.push_back("-z");
    args.push_back(cabinet.string());
    for (size_t i = 0; i < size; ++i) args.push_back(files[next++].string());
    if (!RunProgram(args, error)) return false;
    std::vector<uint8_t> bytes;
    if (!ReadFile(cabinet, bytes)) {
      error = "cannot read " + cabinet.string();
      return false;
    }
    volumes.push_back(std::move(bytes));
  }
  return true;
}

}  // namespace mkpackage
