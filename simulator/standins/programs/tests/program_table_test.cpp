#include "simulator/standins/program_table.h"

#include <gtest/gtest.h>

namespace simulator::standins {
namespace {

TEST(ProgramTableTest, ProfileEntriesOverrideDefaultsAndMatchWithoutCaseOrExe) {
  ProgramTable table;
  std::string error;
  ASSERT_TRUE(ReadProgramTable(nlohmann::json::parse(R"({"programs": {"Mountvol": "tools/mountvol", "extrac32": "/x"}})"),
                               "/profiles", table, error));
  EXPECT_EQ(table.Find(u"MOUNTVOL.EXE"), std::filesystem::path("/profiles/tools/mountvol"));
  EXPECT_EQ(table.Find(u"extrac32"), std::filesystem::path("/x"));
  EXPECT_EQ(table.Find(u"cmd.exe"), DefaultProgramTable().Find(u"cmd"));
  EXPECT_FALSE(table.Find(u"cmd").empty());
  EXPECT_TRUE(table.Find(u"notepad").empty());
}

TEST(ProgramTableTest, MalformedProgramsAreNamed) {
  for (const char* json : {R"({"programs": []})", R"({"programs": {"x": 1}})", R"({"programs": {"x": ""}})"}) {
    ProgramTable table;
    std::string error;
    EXPECT_FALSE(ReadProgramTable(nlohmann::json::parse(json), "", table, error)) << json;
    EXPECT_TRUE(error.starts_with("/programs")) << error;
  }
}

}  // namespace
}  // namespace simulator::standins
