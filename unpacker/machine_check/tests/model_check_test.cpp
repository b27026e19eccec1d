#include "unpacker/machine_check/model_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_wmi.h"

namespace unpacker {
namespace {

using machine_check_fakes::FakeWmi;
using platform::HResult;
using platform::WmiInstanceProperty;

const FakeWmi::QueryKey kManufacturer{u"\\\\.\\root\\cimv2", u"Win32_ComputerSystem", u"Manufacturer"};
const FakeWmi::QueryKey kSku{u"\\\\.\\root\\wmi", u"MS_SystemInformation", u"SystemSKU"};

struct ComSetUpCase {
  HResult apartment;
  HResult security;
  bool usable;
};

class ComSetUpTest : public testing::TestWithParam<ComSetUpCase> {};

TEST_P(ComSetUpTest, OnlyPlainSuccessOfBothCallsMakesTheObjectUsable) {
  FakeWmi wmi;
  wmi.apartmentResult = GetParam().apartment;
  wmi.securityResult = GetParam().security;
  wmi.answers[kManufacturer] = FakeWmi::Text(u"Korvelant");
  {
    CModelCheck modelCheck(wmi, true);
    EXPECT_EQ(modelCheck.usable(), GetParam().usable);
    std::string value;
    EXPECT_EQ(modelCheck.QueryProperty(std::get<0>(kManufacturer), std::get<1>(kManufacturer),
                                       std::get<2>(kManufacturer), value),
              GetParam().usable);
    // A spoilt object fails every query without asking WMI.
    EXPECT_EQ(wmi.queries.empty(), !GetParam().usable);
  }
  EXPECT_EQ(wmi.comInitialisations, 0) << "the destructor leaves the apartment it entered";
}

INSTANTIATE_TEST_SUITE_P(
    Results, ComSetUpTest,
    testing::Values(ComSetUpCase{platform::kSOk, platform::kSOk, true},
                    ComSetUpCase{platform::kSFalse, platform::kSOk, false},  // COM already initialised
                    ComSetUpCase{platform::kRpcEChangedMode, platform::kSOk, false},
                    ComSetUpCase{platform::kSOk, platform::kRpcETooLate, false},
                    ComSetUpCase{platform::kSOk, platform::kEFail, false}));

TEST(ModelCheck, WithoutComSetUpTheCallersComIsUsedAndLeftAlone) {
  FakeWmi wmi;
  wmi.apartmentResult = platform::kRpcEChangedMode;
  CModelCheck modelCheck(wmi, false);
  EXPECT_TRUE(modelCheck.usable());
  EXPECT_EQ(wmi.comInitialisations, 0);
}

struct QueryCase {
  const char* name;
  FakeWmi::Answer answer;
  bool succeeds;
  std::string value;
};

class QueryPropertyTest : public testing::TestWithParam<QueryCase> {};

TEST_P(QueryPropertyTest, YieldsTheLastInstancesTextValue) {
  FakeWmi wmi;
  wmi.answers[kSku] = GetParam().answer;
  CModelCheck modelCheck(wmi, true);
  std::string value = "stale";
  EXPECT_EQ(modelCheck.QueryProperty(std::get<0>(kSku), std::get<1>(kSku), std::get<2>(kSku), value),
            GetParam().succeeds);
  if (GetParam().succeeds) {
    EXPECT_EQ(value, GetParam().value);
  }
}

const WmiInstanceProperty kText{platform::kSOk, true, u"XY-12A9"};
const WmiInstanceProperty kNumber{platform::kSOk, false, u""};
const WmiInstanceProperty kMissing{platform::kWbemENotFound, false, u""};

INSTANTIATE_TEST_SUITE_P(
    Answers, QueryPropertyTest,
    testing::Values(QueryCase{"OneInstance", {platform::kSOk, {kText}}, true, "XY-12A9"},
                    QueryCase{"NoInstance", {platform::kSOk, {}}, false, ""},
                    QueryCase{"NotText", {platform::kSOk, {kNumber}}, false, ""},
                    QueryCase{"NoSuchProperty", {platform::kSOk, {kMissing}}, false, ""},
                    QueryCase{"LastInstanceDecides", {platform::kSOk, {kText, kMissing}}, false, ""},
                    QueryCase{"LastInstanceDecidesToo",
                              {platform::kSOk, {kMissing, {platform::kSOk, true, u"Z9"}}},
                              true,
                              "Z9"},
                    QueryCase{"NoConnection", {platform::kWbemEInvalidNamespace, {kText}}, false, ""},
                    QueryCase{"NoEnumeration", {platform::kWbemEInvalidClass, {kText}}, false, ""},
                    QueryCase{"Latin1Kept", FakeWmi::Text(u"Caf\u00E9"), true, "Caf\xE9"},
                    QueryCase{"OthersBecomeQuestionMarks", FakeWmi::Text(u"A\u65E5\U0001F600B"), true, "A??B"},
                    QueryCase{"CutTo99", FakeWmi::Text(std::u16string(120, u'x')), true, std::string(99, 'x')},
                    QueryCase{"Exactly99", FakeWmi::Text(std::u16string(99, u'x')), true, std::string(99, 'x')}),
    [](const testing::TestParamInfo<QueryCase>& caseInfo) { return std::string(caseInfo.param.name); });

struct ManufacturerCase {
  const char16_t* manufacturer;
  bool passes;
};

class CheckManufacturerTest : public testing::TestWithParam<ManufacturerCase> {};

TEST_P(CheckManufacturerTest, AcceptsThePresentAndTheFormerCompanyName) {
  FakeWmi wmi;
  wmi.answers[kManufacturer] = FakeWmi::Text(GetParam().manufacturer);
  CModelCheck modelCheck(wmi, true);
  EXPECT_EQ(CheckManufacturer(modelCheck), GetParam().passes);
}

INSTANTIATE_TEST_SUITE_P(Names, CheckManufacturerTest,
                         testing::Values(ManufacturerCase{u"Korvelant", true},
                                         ManufacturerCase{u"Korvelant Computing Co., Ltd.", true},
                                         ManufacturerCase{u"KorvelantX", true},  // only the first 9 bytes count
                                         ManufacturerCase{u"Draemholst", true},
                                         ManufacturerCase{u"Draemholst Electric", true},
                                         ManufacturerCase{u"KORVELANT", false},
                                         ManufacturerCase{u"korvelant", false},
                                         ManufacturerCase{u"Korvelan", false},
                                         ManufacturerCase{u"Draemhols", false},
                                         ManufacturerCase{u" Korvelant", false},
                                         ManufacturerCase{u"", false}));

TEST(CheckManufacturer, FailsWhenTheQueryFails) {
  FakeWmi wmi;  // no answer: the class is unknown
  CModelCheck modelCheck(wmi, true);
  EXPECT_FALSE(CheckManufacturer(modelCheck));
  EXPECT_EQ(wmi.queries, std::vector<std::u16string>{u"Win32_ComputerSystem.Manufacturer"});
}

struct ModelCase {
  const char* name;
  const char16_t* sku;
  std::vector<std::u16string> patterns;
  bool passes;
};

class CheckModelTest : public testing::TestWithParam<ModelCase> {};

TEST_P(CheckModelTest, MatchesTheSkuAgainstTheListUpToItsEnd) {
  FakeWmi wmi;
  wmi.answers[kSku] = FakeWmi::Text(GetParam().sku);
  CModelCheck modelCheck(wmi, true);
  EXPECT_EQ(CheckModel(modelCheck, GetParam().patterns), GetParam().passes);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, CheckModelTest,
    testing::Values(ModelCase{"FirstLine", u"XY-12A9", {u"XY-..[A|B]", u"#"}, true},
                    ModelCase{"SecondAlternative", u"XY-12B9", {u"XY-..[A|B]", u"#"}, true},
                    ModelCase{"NoLineMatches", u"XY-12C9", {u"XY-..[A|B]", u"#"}, false},
                    ModelCase{"LaterLine", u"QR-7", {u"XY-", u"AB-", u"QR-", u"#"}, true},
                    ModelCase{"EmptyFirstLine", u"XY-12A9", {u"", u"XY-", u"#"}, false},
                    ModelCase{"NothingAfterAnEmptyLine", u"QR-7", {u"XY-", u"", u"QR-", u"#"}, false},
                    ModelCase{"NothingAfterTheCloser", u"QR-7", {u"XY-", u"#end", u"QR-", u"##"}, false},
                    ModelCase{"CloserWithCarriageReturn", u"QR-7", {u"XY-", u"#\r", u"QR-"}, false},
                    ModelCase{"NoLines", u"QR-7", {}, false},
                    ModelCase{"Latin1Sku", u"\u00C9-1", {u"\u00C9-", u"#"}, true}),
    [](const testing::TestParamInfo<ModelCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(CheckModel, MatchesTheSkuAsCutTo99Characters) {
  FakeWmi wmi;
  wmi.answers[kSku] = FakeWmi::Text(u"SKU-" + std::u16string(120, u'7'));
  CModelCheck modelCheck(wmi, true);
  const std::u16string kept = u"SKU-" + std::u16string(kMaxPropertyChars - 4, u'7');
  const std::vector<std::u16string> wholeKeptPart{kept, u"#"};
  const std::vector<std::u16string> oneCharacterMore{kept + u"7", u"#"};
  EXPECT_TRUE(CheckModel(modelCheck, wholeKeptPart));
  EXPECT_FALSE(CheckModel(modelCheck, oneCharacterMore));
}

TEST(CheckModel, FailsWhenTheSkuCannotBeRead) {
  FakeWmi wmi;
  wmi.answers[kSku] = {platform::kSOk, {{platform::kSOk, false, u""}}};  // a number, not a text
  CModelCheck modelCheck(wmi, true);
  const std::vector<std::u16string> matchAll{u".", u"#"};
  EXPECT_FALSE(CheckModel(modelCheck, matchAll));
}

}  // namespace
}  // namespace unpacker
