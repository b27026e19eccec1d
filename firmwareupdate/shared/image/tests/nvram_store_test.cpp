#include "firmware/image/nvram_store.h"

#include <gtest/gtest.h>

#include "firmware/image/bios_guard.h"
#include "image_fixture.h"

namespace firmware {
namespace {

using fixture::Bytes;
using fixture::MakeNvar;
using fixture::MakeNvramStore;
using fixture::NvarLayout;

constexpr base::Guid kVendor = base::MakeGuid(0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16});
constexpr base::Guid kOtherVendor = base::MakeGuid(0xCAFEF00D, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10});

constexpr uint8_t kValid = 0x80;
constexpr uint8_t kAscii = 0x02;
constexpr uint8_t kRuntime = 0x01;

NvarLayout Variable(std::u16string name, uint8_t attributes, Bytes data) {
  NvarLayout layout;
  layout.name = std::move(name);
  layout.attributes = attributes;
  layout.data = std::move(data);
  return layout;
}

TEST(FirmwareImageNvram, NamesAndVendors) {
  NvarLayout asciiInSlot = Variable(u"Lang", kValid | kAscii | kRuntime, {'e', 'n', 'g'});
  asciiInSlot.slot = 1;
  NvarLayout utf16Inline = Variable(u"Timeout", kValid, {5, 0});
  utf16Inline.guid = kOtherVendor;
  const Bytes store = MakeNvramStore({MakeNvar(asciiInSlot), MakeNvar(utf16Inline)}, {kOtherVendor, kVendor});
  const NvramStore nvram(store);
  ASSERT_TRUE(nvram.IsOpen());

  const auto lang = nvram.Find(u"Lang", kVendor);
  ASSERT_TRUE(lang);
  EXPECT_EQ(Bytes(lang->data.begin(), lang->data.end()), (Bytes{'e', 'n', 'g'}));
  EXPECT_EQ(lang->dataSize, 3u);
  EXPECT_EQ(lang->attributes, 7u);
  EXPECT_EQ(lang->recordOffset, 0u);

  const auto timeout = nvram.Find(u"Timeout", kOtherVendor);
  ASSERT_TRUE(timeout);
  EXPECT_EQ(timeout->dataSize, 2u);
  EXPECT_EQ(timeout->attributes, 3u);
  EXPECT_EQ(timeout->vendor, kOtherVendor);

  EXPECT_FALSE(nvram.Find(u"Lang", kOtherVendor)) << "slot 1 holds kVendor";
  EXPECT_FALSE(nvram.Find(u"lang", kVendor)) << "names compare exactly";
  EXPECT_FALSE(nvram.Find(u"Lan", kVendor));
  EXPECT_FALSE(nvram.Find(u"Timeout", kVendor));

  const auto all = nvram.List();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].name, u"Lang");
  EXPECT_EQ(all[1].name, u"Timeout");
}

TEST(FirmwareImageNvram, UefiAttributesFromTheFirstRecord) {
  struct Case {
    uint8_t attributes;
    std::optional<uint8_t> extendedFlags;
    uint32_t uefi;
  };
  for (const Case c : {Case{kValid, std::nullopt, 3}, Case{kValid | kRuntime, std::nullopt, 7},
                       Case{kValid | kRuntime | 0x20, std::nullopt, 0x0F}, Case{kValid | 0x40, uint8_t{0x30}, 0x33},
                       Case{kValid | 0x40, uint8_t{0xCF}, 3}, Case{kValid, uint8_t{0x30}, 3}}) {
    SCOPED_TRACE(int{c.attributes});
    NvarLayout layout = Variable(u"V", c.attributes, {1, 2, 3, 4});
    layout.extendedFlags = c.extendedFlags;
    const Bytes store = MakeNvramStore({MakeNvar(layout)}, {kVendor});
    const auto v = NvramStore(store).Find(u"V", kVendor);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->attributes, c.uefi);
    EXPECT_EQ(v->dataSize, 4u) << "the extended header is not data";
  }
}

TEST(FirmwareImageNvram, DataOnlyFollowUpsHoldTheCurrentData) {
  // "Setup" (UTF-16, slot 0) updated twice: each record links to the next one right behind it.
  NvarLayout first = Variable(u"Setup", kValid | kRuntime, Bytes(10, 0x11));
  NvarLayout second;
  second.dataOnly = true;
  second.attributes = kValid | kRuntime;
  second.data = Bytes(20, 0x22);
  NvarLayout third = second;
  third.data = Bytes(7, 0x33);
  first.next = static_cast<uint32_t>(MakeNvar(first).size());
  second.next = static_cast<uint32_t>(MakeNvar(second).size());
  const Bytes store = MakeNvramStore({MakeNvar(first), MakeNvar(second), MakeNvar(third)}, {kVendor});

  const auto v = NvramStore(store).Find(u"Setup", kVendor);
  ASSERT_TRUE(v);
  EXPECT_EQ(Bytes(v->data.begin(), v->data.end()), Bytes(7, 0x33));
  EXPECT_EQ(v->attributes, 7u);
  EXPECT_EQ(NvramStore(store).List().size(), 1u) << "follow-ups are no variables of their own";
}

TEST(FirmwareImageNvram, ExtendedHeaderChecksum) {
  for (const bool bad : {false, true}) {
    SCOPED_TRACE(bad);
    NvarLayout head = Variable(u"Head", kValid | kAscii, {1});
    NvarLayout checked = Variable(u"Checked", kValid | kAscii | kRuntime, {1, 2, 3, 4, 5});
    checked.extendedFlags = 0x01;
    checked.badChecksum = bad;
    const Bytes store = MakeNvramStore({MakeNvar(head), MakeNvar(checked)}, {kVendor});
    const auto v = NvramStore(store).Find(u"Checked", kVendor);
    EXPECT_EQ(v.has_value(), !bad);
    if (v) {
      EXPECT_EQ(v->dataSize, 5u);
    }
    EXPECT_TRUE(NvramStore(store).Find(u"Head", kVendor)) << "a bad record is stepped over";

    const Bytes badFirst = MakeNvramStore({MakeNvar(checked), MakeNvar(head)}, {kVendor});
    EXPECT_EQ(NvramStore(badFirst).IsOpen(), !bad) << "a store whose first record is not sound is empty";
    EXPECT_EQ(NvramStore(badFirst).Find(u"Head", kVendor).has_value(), !bad);
  }
}

TEST(FirmwareImageNvram, InvalidAndDamagedRecordsAreSteppedOver) {
  NvarLayout deleted = Variable(u"V", 0x00 | kAscii, {9});  // valid bit clear
  NvarLayout live = Variable(u"V", kValid | kAscii, {1});
  NvarLayout badLink = Variable(u"W", kValid | kAscii, {1});
  badLink.next = 5;  // below the record size
  const Bytes store = MakeNvramStore({MakeNvar(live), MakeNvar(deleted), MakeNvar(badLink), MakeNvar(live)}, {kVendor});
  const NvramStore nvram(store);
  EXPECT_TRUE(nvram.IsOpen());
  EXPECT_FALSE(nvram.Find(u"W", kVendor));
  EXPECT_EQ(nvram.List().size(), 2u);

  // A store that opens on a deleted record moves on to the first live one.
  const Bytes deletedFirst = MakeNvramStore({MakeNvar(deleted), MakeNvar(live)}, {kVendor});
  const auto v = NvramStore(deletedFirst).Find(u"V", kVendor);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->data[0], 1);
}

TEST(FirmwareImageNvram, LinkToADamagedRecordMakesTheVariableMissing) {
  NvarLayout first = Variable(u"Setup", kValid | kRuntime, Bytes(10, 0x11));
  NvarLayout follow;
  follow.dataOnly = true;
  follow.attributes = kValid | kRuntime;
  follow.data = Bytes(4, 0x22);
  first.next = static_cast<uint32_t>(MakeNvar(first).size());
  Bytes store = MakeNvramStore({MakeNvar(first), MakeNvar(follow)}, {kVendor});
  store[first.next] = 'X';  // the follow-up's signature
  EXPECT_FALSE(NvramStore(store).Find(u"Setup", kVendor));

  Bytes pastEnd = MakeNvramStore({MakeNvar(first)}, {kVendor}, 0);
  EXPECT_FALSE(NvramStore(pastEnd).Find(u"Setup", kVendor)) << "a link to bytes that hold no record";
}

// Image: an FFS2 volume holding the NVRAM store file, whose "StdDefaults" holds an inner store.
Bytes ImageWithDefaults(uint8_t setupAttributes, uint8_t tseAttributes) {
  NvarLayout setup = Variable(u"Setup", setupAttributes, Bytes(0x123, 0x5E));
  setup.slot = 0;
  NvarLayout tse = Variable(u"AMITSESetup", tseAttributes, Bytes(0x45, 0x7E));
  tse.slot = 1;
  const Bytes inner = MakeNvramStore({MakeNvar(setup), MakeNvar(tse)}, {kSetupGuid, kAmiTseSetupGuid});

  NvarLayout other = Variable(u"Other", kValid | kAscii, {1});
  other.guid = kVendor;
  NvarLayout defaults = Variable(u"StdDefaults", kValid | kAscii | kRuntime, inner);
  defaults.guid = kStdDefaultsGuid;
  defaults.extendedFlags = 0x01;
  const Bytes outer = MakeNvramStore({MakeNvar(other), MakeNvar(defaults)}, {});

  Bytes image(0x100, 0xFF);
  const Bytes volume = fixture::MakeFirmwareVolume(kFirmwareFileSystem2Guid, {{kNvramStoreFileGuid, outer}});
  image.insert(image.end(), volume.begin(), volume.end());
  image.resize(image.size() + 0x100, 0xFF);
  return image;
}

TEST(FirmwareImageNvram, SetupVariableSizesOfTheNewImage) {
  const Bytes image = ImageWithDefaults(kValid | kRuntime, kValid | kRuntime);
  const auto sizes = LookUpSetupVariableSizes(image, nullptr);
  ASSERT_TRUE(sizes);
  EXPECT_EQ(sizes->setup, 0x123u);
  EXPECT_EQ(sizes->amiTseSetup, 0x45u);

  const auto store = FindNvramStore(image);
  ASSERT_TRUE(store);
  EXPECT_EQ(NvramStore(*store).List().size(), 2u);

  // The same image inside a BIOS Guard container.
  const Bytes container = fixture::MakeBiosGuardContainer("", {{{}, Bytes(image.begin(), image.begin() + 0x200)},
                                                               {{}, Bytes(image.begin() + 0x200, image.end())}});
  const auto fromContainer = LookUpSetupVariableSizes(container, nullptr);
  ASSERT_TRUE(fromContainer);
  EXPECT_EQ(fromContainer->setup, 0x123u);
  EXPECT_TRUE(LookUpSetupVariableSizes(ParseBiosImage(container, nullptr)));
}

TEST(FirmwareImageNvram, SetupVariablesNeedAttributesSeven) {
  EXPECT_FALSE(LookUpSetupVariableSizes(ImageWithDefaults(kValid, kValid | kRuntime), nullptr));
  EXPECT_FALSE(LookUpSetupVariableSizes(ImageWithDefaults(kValid | kRuntime, kValid | kRuntime | 0x20), nullptr));
  EXPECT_FALSE(LookUpSetupVariableSizes(Bytes(0x1000, 0xFF), nullptr));
}

}  // namespace
}  // namespace firmware
