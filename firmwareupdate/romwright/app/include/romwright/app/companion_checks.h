// The checks and preparations of the run that sit behind their own interface: power and peak
// shift, BitLocker, the additional-check expression, the anti-theft timer, the system-media path
// and the UEFI variable steps. The run sequence calls them at their places; each returns 0 to go
// on or the error code to report.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace romwright {

struct BitLockerFacts {
  bool windowsPE = false;
  bool windows8OrLater = false;
  uint32_t osMajor = 0;
};

class CompanionChecks {
 public:
  virtual ~CompanionChecks() = default;

  // Intel anti-theft timer with the new image: 0, 251 or 254.
  virtual uint32_t CheckAntiTheftTimer(std::span<const uint8_t> image) = 0;
  // The AdditionalCheck expression (not empty), logged and evaluated: 0 or 283.
  virtual uint32_t CheckAdditionalExpression(const std::u16string& expression) = 0;
  // Whether BitLocker refuses (340, 1011, 1012) or is to be suspended before the request.
  virtual uint32_t DecideBitLocker(const BitLockerFacts& facts, bool& suspend) = 0;
  virtual bool SuspendBitLocker() = 0;
  virtual bool ResumeBitLocker() = 0;
  // AC adaptor and battery: 0, 200 or 320 to 324. Sets `peakShiftDisabled` when it switched
  // peak shift off.
  virtual uint32_t CheckPower(bool& peakShiftDisabled) = 0;
  // The system-media update path after the request: 0, 330 or 400; may ask for a reboot.
  virtual uint32_t RunSystemMediaPath(bool& rebootRequest) = 0;
  virtual void EnablePeakShiftAtNextBoot() = 0;
  virtual void EnablePeakShiftNow() = 0;
  // The CopyVariable and DeleteVariable lists: 0, 1015 or 1016.
  virtual uint32_t CopyVariables() = 0;
  virtual uint32_t DeleteVariables() = 0;
};

// What this build does at those places until each check is built: every check passes, nothing is
// suspended or switched, no variable is touched.
class PassThroughCompanionChecks final : public CompanionChecks {
 public:
  uint32_t CheckAntiTheftTimer(std::span<const uint8_t>) override { return 0; }
  uint32_t CheckAdditionalExpression(const std::u16string&) override { return 0; }
  uint32_t DecideBitLocker(const BitLockerFacts&, bool& suspend) override {
    suspend = false;
    return 0;
  }
  bool SuspendBitLocker() override { return true; }
  bool ResumeBitLocker() override { return true; }
  uint32_t CheckPower(bool&) override { return 0; }
  uint32_t RunSystemMediaPath(bool&) override { return 0; }
  void EnablePeakShiftAtNextBoot() override {}
  void EnablePeakShiftNow() override {}
  uint32_t CopyVariables() override { return 0; }
  uint32_t DeleteVariables() override { return 0; }
};

}  // namespace romwright
