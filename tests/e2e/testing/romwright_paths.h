// Where the update program keeps its files on the default machine.
#pragma once

namespace e2e {

inline constexpr char kDefaultLog[] = "C:\\ProgramData\\Korvelant\\Romwright\\Romwright.log";
inline constexpr char kCompanyFolder[] = "C:\\ProgramData\\Korvelant";
inline constexpr char kTempSettings[] = "C:\\Users\\User\\AppData\\Local\\Temp\\Romwright.ini";
inline constexpr char kFallbackSettings[] = "C:\\ProgramData\\Korvelant\\Romwright\\Romwright.ini";
inline constexpr char kProgramFolder[] = "C:\\Korvelant\\Romwright";

inline constexpr char kStartedLine[] = "Romwright started";
inline constexpr char kVersionLine[] = "  Program Version: V2.12L10 M00 (64bit)";
inline constexpr char kExitZeroLine[] = "Romwright terminates. Exit code = 0.";

// The built-in settings file, byte for byte.
inline constexpr char kBuiltInSettings[] = "[Settings]\r\nIniFileVersion=17\r\nRequiresACAndBattery=4\r\n";

// Win32 error codes the tests inject.
inline constexpr unsigned kAccessDenied = 5;
inline constexpr unsigned kSharingViolation = 32;

}  // namespace e2e
