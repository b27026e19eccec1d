// The real profile calls against EmulatedIniProfile over a MemoryFileSystem holding the same
// bytes: equal results, and equal files after a write.
//
// Left out on purpose, where Wine (which runs this test) is known to differ from Windows:
// - writes into files that are not already in the calls' own layout ("key=value", CR LF, no
//   blank lines, no bytes before the first section): Wine rewrites the whole file from its
//   parsed form, Windows (and we) change only the one line;
// - the section name "": Windows reaches a section "[]", Wine the keys before the first section;
// - a quoted value whose closing quote falls exactly on the last unit of the buffer: Wine cuts
//   one character too many, we remove the quotes first and then cut;
// - a default of blanks only: Wine keeps one blank, we trim them all.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_file_system.h"
#include "platform/common/emulated_ini_profile.h"

namespace platform::common {
namespace {

const wchar_t* W(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

std::vector<uint8_t> Ansi(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> Utf16(std::u16string_view text) {
  std::vector<uint8_t> bytes{0xFF, 0xFE};
  for (char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  return bytes;
}

enum class Call { String, Int, Write };

struct Case {
  const char* name;
  bool exists;
  std::vector<uint8_t> file;
  Call call;
  std::u16string section;
  std::u16string key;
  std::u16string text;  // default (String), or the value (Write)
  int32_t number = 0;   // default (Int)
  uint32_t bufferSize = 256;
};

const std::string kPlain = "[Settings]\r\nIniFileVersion=17\r\nRequiresACAndBattery=4\r\n";
const std::string kAwkward =
    "[Settings]\r\n"
    "  Spaced Key  =  spaced value  \r\n"
    "Quoted=\"in quotes\"\r\n"
    "Single='single'\r\n"
    "Half=\"half\r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    ";Comment=1\r\n"
    "Dup=first\r\n"
    "DUP=second\r\n"
    "Neg=-17\r\n"
    "Hex=0x1F\r\n"
    "HexUpper=0X1F\r\n"
    "Plus=+5\r\n"
    "Big=4294967297\r\n"
    "Junk=12abc\r\n"
    "Text=abc\r\n"
    "Inline=5 ; five\r\n"
    "[ Spaced Section ]\r\n"
    "k=in spaced section\r\n"
    "[settings]\r\n"
    "Later=second section\r\n";

std::vector<Case> Cases() {
  const std::string longValue(600, 'L');
  return {
      {"MissingFile", false, {}, Call::String, u"Settings", u"LogFile", u"dflt"},
      {"MissingFileInt", false, {}, Call::Int, u"Settings", u"LogLevel", u"", -3},
      {"MissingSection", true, Ansi(kPlain), Call::String, u"Other", u"IniFileVersion", u"dflt  "},
      {"MissingKey", true, Ansi(kPlain), Call::Int, u"Settings", u"LogLevel", u"", 1},
      {"KeyCase", true, Ansi(kPlain), Call::Int, u"SETTINGS", u"requiresacandbattery", u"", 1},
      {"SpacedKey", true, Ansi(kAwkward), Call::String, u"Settings", u" spaced key ", u"d"},
      {"Quoted", true, Ansi(kAwkward), Call::String, u"Settings", u"Quoted", u"d"},
      {"SingleQuoted", true, Ansi(kAwkward), Call::String, u"Settings", u"Single", u"d"},
      {"HalfQuoted", true, Ansi(kAwkward), Call::String, u"Settings", u"Half", u"d"},
      {"EmptyValue", true, Ansi(kAwkward), Call::String, u"Settings", u"Empty", u"d"},
      {"EmptyValueInt", true, Ansi(kAwkward), Call::Int, u"Settings", u"Empty", u"", 9},
      {"NoEquals", true, Ansi(kAwkward), Call::String, u"Settings", u"NoEquals", u"d"},
      {"CommentKey", true, Ansi(kAwkward), Call::String, u"Settings", u";Comment", u"d"},
      {"Duplicate", true, Ansi(kAwkward), Call::String, u"Settings", u"dup", u"d"},
      {"Negative", true, Ansi(kAwkward), Call::Int, u"Settings", u"Neg", u"", 0},
      {"Hex", true, Ansi(kAwkward), Call::Int, u"Settings", u"Hex", u"", 0},
      {"HexUpper", true, Ansi(kAwkward), Call::Int, u"Settings", u"HexUpper", u"", 0},
      {"Plus", true, Ansi(kAwkward), Call::Int, u"Settings", u"Plus", u"", 0},
      {"Overflow", true, Ansi(kAwkward), Call::Int, u"Settings", u"Big", u"", 0},
      {"Junk", true, Ansi(kAwkward), Call::Int, u"Settings", u"Junk", u"", 0},
      {"NoNumber", true, Ansi(kAwkward), Call::Int, u"Settings", u"Text", u"", 8},
      {"InlineComment", true, Ansi(kAwkward), Call::String, u"Settings", u"Inline", u"d"},
      {"SpacedSection", true, Ansi(kAwkward), Call::String, u"Spaced Section", u"k", u"d"},
      {"SecondDuplicateSection", true, Ansi(kAwkward), Call::String, u"Settings", u"Later", u"d"},
      {"LongValue", true, Ansi("[S]\r\nk=" + longValue + "\r\n"), Call::String, u"S", u"k", u"d", 0, 256},
      {"ExactFit", true, Ansi("[S]\r\nk=abcd\r\n"), Call::String, u"S", u"k", u"d", 0, 5},
      {"CutByOne", true, Ansi("[S]\r\nk=abcd\r\n"), Call::String, u"S", u"k", u"d", 0, 4},
      {"BufferOfOne", true, Ansi("[S]\r\nk=abcd\r\n"), Call::String, u"S", u"k", u"d", 0, 1},
      {"DefaultCut", true, Ansi("[S]\r\n"), Call::String, u"S", u"k", u"default", 0, 4},
      {"CrOnly", true, Ansi("[S]\rk=cr\r"), Call::String, u"S", u"k", u"d"},
      {"LfOnly", true, Ansi("[S]\nk=lf\n"), Call::String, u"S", u"k", u"d"},
      {"Latin1", true, Ansi("[S]\r\nk=\xE9t\xE9\r\n"), Call::String, u"S", u"k", u"d"},
      {"Utf8Bom", true, Ansi("\xEF\xBB\xBF[S]\r\nk=\xE2\x82\xAC\r\n"), Call::String, u"S", u"k", u"d"},
      {"Utf16", true, Utf16(u"[S]\r\nk=\u20AC\u00E9\r\n"), Call::String, u"S", u"k", u"d"},
      {"Utf16Int", true, Utf16(u"[S]\r\nk=-0x10\r\n"), Call::Int, u"S", u"k", u"", 0},
      {"WriteNewFile", false, {}, Call::Write, u"Settings", u"UiMode", u"2"},
      {"WriteReplace", true, Ansi(kPlain), Call::Write, u"Settings", u"IniFileVersion", u"18"},
      {"WriteSame", true, Ansi(kPlain), Call::Write, u"settings", u"INIFILEVERSION", u"17"},
      {"WriteNewKey", true, Ansi("[A]\r\na=1\r\n[Settings]\r\nx=1\r\n[B]\r\nb=2\r\n"), Call::Write, u"Settings",
       u"LogLevel", u"2"},
      {"WriteNewSection", true, Ansi(kPlain), Call::Write, u"Other", u"k", u"v"},
      {"WriteLeadingBlanks", true, Ansi(kPlain), Call::Write, u"Settings", u"LogFile", u"  C:\\a b.log"},
      {"WriteUtf16", true, Utf16(u"[S]\r\nk=1\r\n"), Call::Write, u"S", u"k", u"\u20AC"},
      {"WriteUtf16NewSection", true, Utf16(u"[S]\r\nk=1\r\n"), Call::Write, u"T", u"j", u"2"},
      {"WriteLongValue", true, Ansi(kPlain), Call::Write, u"Settings", u"Long", std::u16string(2000, u'x')},
  };
}

class IniDifferentialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    folder_ = reinterpret_cast<const char16_t*>(temp);
    folder_ += u"romwright-ini-differential";
    CreateDirectoryW(W(folder_), nullptr);
    memory_.AddFolder(folder_);
  }

  // A fresh name for each case: Wine caches profiles by name.
  std::u16string PathFor(const char* name) {
    std::u16string path = folder_ + u"\\";
    for (const char* p = name; *p; ++p) path += static_cast<char16_t>(*p);
    return path + u".ini";
  }

  static void PutRealFile(const std::u16string& path, const std::vector<uint8_t>& bytes) {
    HANDLE file = CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    CloseHandle(file);
  }

  static std::vector<uint8_t> RealFile(const std::u16string& path) {
    HANDLE file = CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::vector<uint8_t> bytes(GetFileSize(file, nullptr));
    DWORD done = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    CloseHandle(file);
    bytes.resize(done);
    return bytes;
  }

  std::u16string folder_;
  fakes::MemoryFileSystem memory_;
};

TEST_F(IniDifferentialTest, SameResultsAndSameFiles) {
  EmulatedIniProfile ours(memory_, u"C:\\windows");
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::u16string path = PathFor(c.name);
    DeleteFileW(W(path));
    if (c.exists) {
      PutRealFile(path, c.file);
      memory_.SetFile(path, c.file);
    }
    switch (c.call) {
      case Call::String: {
        std::vector<wchar_t> buffer(c.bufferSize + 1, L'#');
        const DWORD real = GetPrivateProfileStringW(W(c.section), W(c.key), W(c.text), buffer.data(),
                                                    c.bufferSize, W(path));
        std::u16string value;
        EXPECT_EQ(ours.GetString(c.section, c.key, c.text, c.bufferSize, value, path), real);
        EXPECT_EQ(value, std::u16string(reinterpret_cast<const char16_t*>(buffer.data()), real));
        break;
      }
      case Call::Int:
        EXPECT_EQ(ours.GetInt(c.section, c.key, c.number, path),
                  GetPrivateProfileIntW(W(c.section), W(c.key), c.number, W(path)));
        break;
      case Call::Write: {
        const bool real = WritePrivateProfileStringW(W(c.section), W(c.key), W(c.text), W(path)) != FALSE;
        EXPECT_EQ(ours.WriteString(c.section, c.key, c.text, path), real);
        const auto mine = memory_.FileBytes(path);
        EXPECT_EQ(mine.value_or(std::vector<uint8_t>{}), RealFile(path));
        break;
      }
    }
    DeleteFileW(W(path));
  }
}

TEST_F(IniDifferentialTest, WriteIntoMissingFolderFails) {
  const std::u16string path = folder_ + u"\\no such folder\\x.ini";
  EmulatedIniProfile ours(memory_, u"C:\\windows");
  EXPECT_EQ(ours.WriteString(u"A", u"k", u"v", path), WritePrivateProfileStringW(L"A", L"k", L"v", W(path)) != FALSE);
  EXPECT_FALSE(ours.WriteString(u"A", u"k", u"v", path));
}

}  // namespace
}  // namespace platform::common
