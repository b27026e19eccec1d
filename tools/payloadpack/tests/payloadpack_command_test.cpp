#include "payloadpack/payloadpack_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "codec/payload_record.h"

namespace payloadpack {
namespace {

namespace fs = std::filesystem;

// A temporary folder for one test.
class PayloadPackCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("payloadpack_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  void Write(const std::string& name, const std::string& content) const {
    std::ofstream(PathOf(name), std::ios::binary) << content;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  int Run(std::vector<std::string> args) {
    errors_.str("");
    return RunPayloadPack(args, errors_);
  }

  fs::path dir_;
  std::ostringstream errors_;
};

TEST_F(PayloadPackCommandTest, PacksAndExpandsAFile) {
  const std::string content = "[Settings]\r\nIniFileVersion=17\r\nRequiresACAndBattery=4\r\n";
  Write("settings.ini", content);
  ASSERT_EQ(Run({PathOf("settings.ini"), PathOf("3000.bin")}), kExitSuccess) << errors_.str();
  const std::string record = Read("3000.bin");
  std::vector<uint8_t> expanded;
  ASSERT_EQ(codec::ExpandPayloadRecord({reinterpret_cast<const uint8_t*>(record.data()), record.size()}, expanded),
            codec::RecordError::kNone);
  EXPECT_EQ(std::string(expanded.begin(), expanded.end()), content);

  ASSERT_EQ(Run({"--expand", PathOf("3000.bin"), PathOf("back.ini")}), kExitSuccess) << errors_.str();
  EXPECT_EQ(Read("back.ini"), content);
}

TEST_F(PayloadPackCommandTest, FailuresAreReportedWithTheirPath) {
  Write("input.bin", "data");
  Write("not-a-record.bin", "1234567");
  struct Failure {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string mentions;
  };
  const Failure failures[] = {
      {"missing input", {PathOf("missing.bin"), PathOf("out.bin")}, kExitFailure, "missing.bin"},
      {"input is a folder", {dir_.string(), PathOf("out.bin")}, kExitFailure, "cannot read"},
      {"unwritable output", {PathOf("input.bin"), PathOf("no/such/folder/out.bin")}, kExitFailure, "out.bin"},
      {"bad record", {"--expand", PathOf("not-a-record.bin"), PathOf("out.bin")}, kExitFailure, "8-byte header"},
      {"no arguments", {}, kExitUsage, "usage"},
      {"one argument", {PathOf("input.bin")}, kExitUsage, "usage"},
  };
  for (const Failure& failure : failures) {
    EXPECT_EQ(Run(failure.args), failure.exitCode) << failure.name;
    EXPECT_NE(errors_.str().find(failure.mentions), std::string::npos) << failure.name << ": " << errors_.str();
  }
  EXPECT_FALSE(fs::exists(PathOf("out.bin")));
}

}  // namespace
}  // namespace payloadpack
