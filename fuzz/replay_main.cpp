// Driver for fuzz targets built without libFuzzer (GCC): runs every seed, then a deterministic,
// bounded number of mutations of them. It takes libFuzzer's flag names, so one test command
// serves both builds:
//   -runs=N            mutations after the seeds (default 20000; the build passes ROMWRIGHT_FUZZ_RUNS)
//   -max_total_time=S  stop mutating after S seconds (default 10)
//   -seed=N            the mutation sequence (default 1)
//   -max_len=N         longest mutated input (default: the longest seed plus 256, at least 4096)
//   -artifact_prefix=P where a crashing input is written (default: the current folder)
// Positional arguments are seed files or folders of them. Given only files, the driver runs them
// once and stops (how a reproducer is replayed). A crash, a sanitizer report or an abort in the
// target writes the input to "<prefix>crash-<run>" and ends the process with a failure.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/split_mix64.h"

#if defined(ROMWRIGHT_FUZZ_SANITIZED)
#if __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define ROMWRIGHT_HAVE_DEATH_CALLBACK 1
#endif
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

#ifdef ROMWRIGHT_HAVE_DEATH_CALLBACK
// GCC links UndefinedBehaviorSanitizer as a runtime of its own, which does not call the death
// hook set through AddressSanitizer's; made to abort instead, it reaches our SIGABRT handler.
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:abort_on_error=1"; }
#endif

namespace {

using Input = std::vector<uint8_t>;

struct Options {
  uint64_t runs = 20000;
  double maxSeconds = 10;
  uint64_t seed = 1;
  size_t maxLength = 0;  // 0: from the seeds
  std::string artifactPrefix;
  std::vector<std::string> paths;
};

// ---- What the crash handlers need: set before each run, read only by the handlers. ----

const uint8_t* g_currentData = nullptr;
size_t g_currentSize = 0;
uint64_t g_currentRun = 0;
char g_artifactPrefix[4096] = "";

void WriteAll(int fd, const char* text, size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, text, length);
    if (written <= 0) return;
    text += written;
    length -= static_cast<size_t>(written);
  }
}

void WriteText(int fd, const char* text) { WriteAll(fd, text, strlen(text)); }

// Async-signal-safe decimal formatting.
void AppendNumber(char* out, size_t capacity, uint64_t value) {
  char digits[24];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  size_t length = strlen(out);
  while (count > 0 && length + 1 < capacity) out[length++] = digits[--count];
  out[length] = '\0';
}

void DumpHex(const uint8_t* data, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  char line[3 * 32 + 2];
  for (size_t offset = 0; offset < size; offset += 32) {
    size_t length = 0;
    for (size_t i = offset; i < size && i < offset + 32; ++i) {
      line[length++] = kDigits[data[i] >> 4];
      line[length++] = kDigits[data[i] & 0xF];
      line[length++] = ' ';
    }
    line[length++] = '\n';
    WriteAll(STDERR_FILENO, line, length);
  }
}

// Saves the input that was running; called from signal handlers and the sanitizers' death hook.
void SaveCurrentInput() {
  static volatile sig_atomic_t saved = 0;
  if (saved || g_currentData == nullptr) return;
  saved = 1;
  char path[sizeof(g_artifactPrefix) + 32];
  path[0] = '\0';
  strncat(path, g_artifactPrefix, sizeof(path) - 1);
  strncat(path, "crash-", sizeof(path) - strlen(path) - 1);
  AppendNumber(path, sizeof(path), g_currentRun);
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    WriteAll(fd, reinterpret_cast<const char*>(g_currentData), g_currentSize);
    close(fd);
  }
  WriteText(STDERR_FILENO, "==fuzz== the failing input was written to ");
  WriteText(STDERR_FILENO, path);
  WriteText(STDERR_FILENO, "\n");
  if (g_currentSize <= 512) {
    WriteText(STDERR_FILENO, "==fuzz== its bytes:\n");
    DumpHex(g_currentData, g_currentSize);
  }
}

void OnFatalSignal(int signal) {
  SaveCurrentInput();
  ::signal(signal, SIG_DFL);
  raise(signal);
}

void InstallCrashHandlers() {
#ifdef ROMWRIGHT_HAVE_DEATH_CALLBACK
  __sanitizer_set_death_callback(SaveCurrentInput);
#endif
  // Under AddressSanitizer its own handlers report SIGSEGV and friends and then call the death
  // hook; an abort (a failed check of the target) is left to us.
#if defined(__SANITIZE_ADDRESS__)
  const int signals[] = {SIGABRT};
#else
  const int signals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
#endif
  for (int s : signals) signal(s, OnFatalSignal);
}

// ---- Runs ----

// Runs one input from a heap block of exactly its size, so that reading past it is caught.
void RunOne(const Input& input, uint64_t run) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[input.size()]);
  if (!input.empty()) std::memcpy(copy.get(), input.data(), input.size());
  g_currentData = copy.get();
  g_currentSize = input.size();
  g_currentRun = run;
  LLVMFuzzerTestOneInput(copy.get(), input.size());
  g_currentData = nullptr;
}

// A fixed sequence for a fixed seed on every platform.
class Random : public base::SplitMix64 {
 public:
  using SplitMix64::SplitMix64;
  bool OneIn(size_t n) { return Below(n) == 0; }
};

// Values at the edges of the sizes and counts that formats carry.
constexpr std::array<uint32_t, 12> kInterestingValues = {
    0, 1, 0x7F, 0x80, 0xFF, 0x100, 0xFFF, 0x1000, 0x7FFF, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF};

void WriteValue(Input& input, size_t offset, uint32_t value, size_t width) {
  for (size_t i = 0; i < width && offset + i < input.size(); ++i) {
    input[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

class Mutator {
 public:
  Mutator(const std::vector<Input>& seeds, size_t maxLength, uint64_t seed)
      : seeds_(seeds), maxLength_(maxLength), random_(seed) {}

  Input Next() {
    Input input = PickBase();
    const size_t steps = 1 + random_.Below(4);
    for (size_t i = 0; i < steps; ++i) MutateOnce(input);
    if (input.size() > maxLength_) input.resize(maxLength_);
    Remember(input);
    return input;
  }

 private:
  // Mostly a seed; sometimes an earlier mutant, so that changes can pile up.
  Input PickBase() {
    if (!recent_.empty() && random_.OneIn(4)) return recent_[random_.Below(recent_.size())];
    return seeds_[random_.Below(seeds_.size())];
  }

  void Remember(const Input& input) {
    constexpr size_t kRecentCount = 64;
    if (recent_.size() < kRecentCount) {
      recent_.push_back(input);
    } else {
      recent_[random_.Below(kRecentCount)] = input;
    }
  }

  void MutateOnce(Input& input) {
    switch (random_.Below(8)) {
      case 0:  // flip a bit
        if (!input.empty()) input[random_.Below(input.size())] ^= static_cast<uint8_t>(1u << random_.Below(8));
        break;
      case 1:  // set a byte
        if (!input.empty()) input[random_.Below(input.size())] = static_cast<uint8_t>(random_.Next());
        break;
      case 2:  // truncate
        input.resize(input.empty() ? 0 : random_.Below(input.size()));
        break;
      case 3: {  // insert random bytes, or a run of one byte
        const size_t at = random_.Below(input.size() + 1);
        const size_t count = 1 + random_.Below(random_.OneIn(8) ? 256 : 8);
        Input bytes(count, static_cast<uint8_t>(random_.Next()));
        if (random_.OneIn(2)) {
          for (uint8_t& b : bytes) b = static_cast<uint8_t>(random_.Next());
        }
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
        break;
      }
      case 4: {  // erase a range
        if (input.empty()) break;
        const size_t at = random_.Below(input.size());
        const size_t count = 1 + random_.Below(std::min<size_t>(input.size() - at, 64));
        input.erase(input.begin() + static_cast<std::ptrdiff_t>(at),
                    input.begin() + static_cast<std::ptrdiff_t>(at + count));
        break;
      }
      case 5: {  // splice: our head, another input's tail
        const Input& other = seeds_[random_.Below(seeds_.size())];
        const size_t head = random_.Below(input.size() + 1);
        const size_t tail = random_.Below(other.size() + 1);
        input.resize(head);
        input.insert(input.end(), other.begin() + static_cast<std::ptrdiff_t>(tail), other.end());
        break;
      }
      case 6: {  // copy a range of the input over another place in it
        if (input.size() < 2) break;
        const size_t from = random_.Below(input.size());
        const size_t to = random_.Below(input.size());
        const size_t count = 1 + random_.Below(std::min<size_t>(input.size() - std::max(from, to), 32));
        std::memmove(input.data() + to, input.data() + from, count);
        break;
      }
      default: {  // an edge value, 1, 2 or 4 bytes wide
        if (input.empty()) break;
        const size_t width = size_t{1} << random_.Below(3);
        WriteValue(input, random_.Below(input.size()), kInterestingValues[random_.Below(kInterestingValues.size())],
                   width);
        break;
      }
    }
  }

  const std::vector<Input>& seeds_;
  size_t maxLength_;
  Random random_;
  std::vector<Input> recent_;
};

// ---- Command line ----

bool ReadFile(const std::filesystem::path& path, Input& bytes) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) return false;
  bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  return !stream.bad();
}

bool ParseFlag(std::string_view argument, Options& options) {
  const size_t equals = argument.find('=');
  if (equals == std::string_view::npos) return false;
  const std::string_view name = argument.substr(1, equals - 1);
  const std::string value(argument.substr(equals + 1));
  if (name == "runs") {
    options.runs = std::strtoull(value.c_str(), nullptr, 10);
  } else if (name == "max_total_time") {
    options.maxSeconds = std::strtod(value.c_str(), nullptr);
  } else if (name == "seed") {
    options.seed = std::strtoull(value.c_str(), nullptr, 10);
  } else if (name == "max_len") {
    options.maxLength = std::strtoull(value.c_str(), nullptr, 10);
  } else if (name == "artifact_prefix") {
    options.artifactPrefix = value;
  } else {
    std::fprintf(stderr, "==fuzz== ignoring %s (a libFuzzer flag this driver does not use)\n", argument.data());
  }
  return true;
}

// Seeds in a stable order: the mutation sequence must not depend on the order of a folder listing.
bool CollectSeeds(const std::vector<std::string>& paths, std::vector<Input>& seeds, bool& onlyFiles) {
  onlyFiles = true;
  std::vector<std::filesystem::path> files;
  for (const std::string& path : paths) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
      onlyFiles = false;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(path, error)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
    } else if (std::filesystem::is_regular_file(path, error)) {
      files.push_back(path);
    } else {
      std::fprintf(stderr, "==fuzz== no such seed file or folder: %s\n", path.c_str());
      return false;
    }
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    Input bytes;
    if (!ReadFile(file, bytes)) {
      std::fprintf(stderr, "==fuzz== cannot read %s\n", file.c_str());
      return false;
    }
    seeds.push_back(std::move(bytes));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (argument.size() > 1 && argument[0] == '-' && ParseFlag(argument, options)) continue;
    options.paths.emplace_back(argument);
  }
  std::snprintf(g_artifactPrefix, sizeof(g_artifactPrefix), "%s", options.artifactPrefix.c_str());
  InstallCrashHandlers();

  std::vector<Input> seeds;
  bool onlyFiles = true;
  if (!CollectSeeds(options.paths, seeds, onlyFiles)) return 2;

  uint64_t run = 0;
  for (const Input& seed : seeds) RunOne(seed, run++);
  std::fprintf(stderr, "==fuzz== %zu seed inputs passed\n", seeds.size());
  if (onlyFiles && !options.paths.empty()) return 0;

  // Without seeds, mutations start from an empty input.
  if (seeds.empty()) seeds.emplace_back();
  size_t longest = 0;
  for (const Input& seed : seeds) longest = std::max(longest, seed.size());
  const size_t maxLength = options.maxLength != 0 ? options.maxLength : std::max<size_t>(4096, longest + 256);

  Mutator mutator(seeds, maxLength, options.seed);
  const auto start = std::chrono::steady_clock::now();
  uint64_t mutations = 0;
  while (mutations < options.runs) {
    RunOne(mutator.Next(), run++);
    ++mutations;
    if ((mutations & 15) == 0 &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= options.maxSeconds) {
      break;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "==fuzz== %llu mutated inputs passed in %.1f s (seed %llu, inputs up to %zu bytes)\n",
               static_cast<unsigned long long>(mutations), seconds, static_cast<unsigned long long>(options.seed),
               maxLength);
  return 0;
}
