// The generator refuses tables and item lists that would give a wrong or partial resource set,
// and says why.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct RunResult {
  int status = -1;
  std::string output;
};

RunResult RunGenerator(const std::string& arguments) {
  const std::string command =
      std::string("\"") + TEST_PYTHON + "\" \"" + TEST_GENERATOR + "\" " + arguments + " 2>&1";
  RunResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) result.output += buffer;
  result.status = pclose(pipe);
  return result;
}

std::string WriteScratch(const std::string& name, const std::string& text) {
  std::filesystem::create_directories(TEST_SCRATCH_DIR);
  const std::string path = std::string(TEST_SCRATCH_DIR) + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(Generator, RejectsBadInputWithAReason) {
  const std::string out = " --cpp " + std::string(TEST_SCRATCH_DIR) + "/out.cpp --rc " + TEST_SCRATCH_DIR + "/out.rc";
  const struct {
    const char* name;
    const char* table;
    const char* extra;
    const char* reason;
  } cases[] = {
      {"zero_id.json", R"({"0": {"en": "a"}})", "", "not a number from 1 to 65535"},
      {"word_id.json", R"({"ten": {"en": "a"}})", "", "not a number from 1 to 65535"},
      {"language.json", R"({"1": {"en": "a", "de": "b"}})", "", "unknown language 'de'"},
      {"partial.json", R"({"1": {"en": "a", "ja": "b"}, "2": {"en": "c"}})", "", "id 2 has languages"},
      {"not_text.json", R"({"1": {"en": 5}})", "", "text must be a string"},
      {"surrogate.json", R"({"1": {"en": "a\ud800"}})", "", "lone surrogate"},
      {"broken.json", R"({"1": )", "", "broken.json"},
      {"rcdata_file.json", R"({"1": {"en": "a"}})", " --rcdata 3000=/nonexistent/payload.bin", "not found"},
      {"rcdata_item.json", R"({"1": {"en": "a"}})", " --rcdata 3000", "expected <id>=<file>"},
  };
  for (const auto& c : cases) {
    const std::string table = WriteScratch(c.name, c.table);
    const RunResult result = RunGenerator("--strings " + table + c.extra + out);
    EXPECT_NE(result.status, 0) << c.name;
    EXPECT_NE(result.output.find(c.reason), std::string::npos) << c.name << ": " << result.output;
  }
}

TEST(Generator, AcceptsAGoodTable) {
  const std::string table = WriteScratch("good.json", R"({"1": {"en": "a", "ja": "b"}, "2": {"ja": "c", "en": "d"}})");
  const RunResult result =
      RunGenerator("--strings " + table + " --cpp " + TEST_SCRATCH_DIR + "/good.cpp --rc " + TEST_SCRATCH_DIR + "/good.rc");
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_TRUE(std::filesystem::exists(std::string(TEST_SCRATCH_DIR) + "/good.rc"));
}

}  // namespace
