// The notebook's BIOS as the simulated machine runs it: it answers the misc functions the update
// program uses (identity reads, the capsule upload, checks and the update request) through the
// simulated driver's dispatcher, and at the next restart or shutdown writes the firmware of an
// accepted update request into the machine's state, which it keeps in the sandbox so that the
// next run of a program on the same machine sees it (README.md).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "simulator/bios/bios_config.h"
#include "simulator/bios/capsule_images.h"
#include "simulator/driver/simulated_driver.h"

namespace simulator::bios {

// Misc functions of the BIOS (group << 8 | low byte).
inline constexpr uint16_t kMF010C = 0x010C;  // BIOS setting by selector
inline constexpr uint16_t kMF011A = 0x011A;  // get UEFI variable
inline constexpr uint16_t kMF011F = 0x011F;  // BIOS information
inline constexpr uint16_t kMF020F = 0x020F;  // EC version
inline constexpr uint16_t kMF021B = 0x021B;  // read EC byte
inline constexpr uint16_t kMF021E = 0x021E;  // base EC and USB-PD queries
inline constexpr uint16_t kMF0248 = 0x0248;  // battery firmware
inline constexpr uint16_t kMF02B0 = 0x02B0;  // ME version
inline constexpr uint16_t kMF02B3 = 0x02B3;  // ME SKU
inline constexpr uint16_t kMF02E1 = 0x02E1;  // TXE version
inline constexpr uint16_t kMF0120 = 0x0120;  // character table (password by characters)
inline constexpr uint16_t kMF0304 = 0x0304;  // legacy password information
inline constexpr uint16_t kMF0305 = 0x0305;  // legacy password record
inline constexpr uint16_t kMF0307 = 0x0307;  // legacy password check (scan codes)
inline constexpr uint16_t kMF0308 = 0x0308;  // scan codes a legacy password may use
inline constexpr uint16_t kMF030B = 0x030B;  // password state
inline constexpr uint16_t kMF030D = 0x030D;  // password check (characters)
inline constexpr uint16_t kMF030F = 0x030F;  // unlock after a check
inline constexpr uint16_t kMF1300 = 0x1300;  // update interface
inline constexpr uint16_t kMF1301 = 0x1301;  // capsule chunk
inline constexpr uint16_t kMF1302 = 0x1302;  // legacy BIOS capsule check
inline constexpr uint16_t kMF1303 = 0x1303;  // legacy migration flags
inline constexpr uint16_t kMF1304 = 0x1304;  // legacy BIOS update request
inline constexpr uint16_t kMF1305 = 0x1305;  // legacy LPC EC capsule check
inline constexpr uint16_t kMF1306 = 0x1306;  // legacy LPC EC update request
inline constexpr uint16_t kMF1307 = 0x1307;  // capsule check
inline constexpr uint16_t kMF1308 = 0x1308;  // image information by sub-function
inline constexpr uint16_t kMF1309 = 0x1309;  // supported information / update configuration
inline constexpr uint16_t kMF130A = 0x130A;  // update request

// Statuses the BIOS chooses (README.md); 0 is success.
inline constexpr uint8_t kStatusFailed = 0x01;           // absent component, nothing to update
inline constexpr uint8_t kStatusBadRequest = 0x02;       // malformed request, refused chunk or flag
inline constexpr uint8_t kStatusBufferTooSmall = 0x05;   // MF011A: the reply carries the size
inline constexpr uint8_t kStatusVariableNotFound = 0x06; // MF011A: no such variable
inline constexpr uint8_t kStatusNoEcCapsule = 0x06;      // MF1305 without a readable LPC EC capsule
inline constexpr uint8_t kStatusUnknownCapsule = 0xE3;   // the capsule is not what its flag says
inline constexpr uint8_t kStatusNotThisInterface = 0xFF;  // function of another interface generation

// The largest capsule an upload flag holds (chunk offset + size).
inline constexpr uint32_t kMaxCapsuleBytes = 0x8000000;

// One update-related call as it reached the BIOS, in order.
struct RecordedRequest {
  uint16_t function = 0;    // MF1303, MF1304, MF1306, MF1309 (set) or MF130A
  uint32_t type = 0;        // MF1309: the configuration type
  uint32_t value = 0;       // the flag word (MF1303/MF1304/MF1306) or configuration value (MF1309)
  uint8_t status = 0;       // what the BIOS answered
  uint16_t uploadFlag = 0;  // MF1304/MF1306/MF130A: the capsule it asked for
};

// One password check or unlock as it reached the BIOS, in order.
struct PasswordCall {
  uint16_t function = 0;  // MF0307, MF030D or MF030F
  uint16_t word10 = 0;    // MF0307: the selector; MF030D, MF030F: the word at [10]
  uint16_t word12 = 0;    // MF030D, MF030F: the word at [12]
  std::vector<uint8_t> text;  // MF030D characters, MF0307 scan codes (without the zero byte)
  uint8_t status = 0;
};

// An accepted update request, waiting for the next restart or shutdown.
struct PendingUpdate {
  uint16_t function = 0;  // MF1304, MF1306 or MF130A
  uint16_t uploadFlag = 0;
  uint32_t updateFlags = 0;
  std::optional<uint32_t> migrationFlags;       // BIOS capsules, when the program sent them
  std::map<uint32_t, uint32_t> configuration;   // MF130A: the MF1309 values by type
  CapsuleContent content;                        // what will be written
};

class SimulatedBios {
 public:
  ~SimulatedBios();
  SimulatedBios(const SimulatedBios&) = delete;
  SimulatedBios& operator=(const SimulatedBios&) = delete;

  // From the profile's "bios" member of `machine` (the whole profile document) and the firmware
  // state an earlier update left in `sandbox` (StateFile). Errors name the member or the file.
  static bool FromProfile(const nlohmann::json& machine, const std::filesystem::path& sandbox,
                          std::unique_ptr<SimulatedBios>& bios, std::string& error);

  // <sandbox>/.firmware/state.json
  static std::filesystem::path StateFile(const std::filesystem::path& sandbox);

  // Registers the BIOS's misc functions on `misc` (replacing earlier handlers of the same numbers).
  void Register(driver::MiscDispatcher& misc);
  // Registers on the driver and makes it serve the misc table of firmware an earlier update wrote;
  // a restart after an update then installs the new table there as well.
  void Attach(driver::SimulatedDriver& driver);

  // The firmware and answers as they stand now.
  BiosConfig config() const;
  // The bytes an upload flag holds (empty when none).
  std::vector<uint8_t> uploaded(uint16_t uploadFlag) const;
  std::vector<RecordedRequest> requests() const;
  std::vector<PasswordCall> passwordCalls() const;
  std::optional<PendingUpdate> pendingUpdate() const;

  // The BIOS's part of a Windows restart or shutdown (what the program's ExitWindowsEx leads to):
  // with an accepted update request it writes the capsule's firmware into the machine's state and
  // saves that state in the sandbox; without one nothing changes. Either way the uploads and the
  // update configuration are gone afterwards, as after any power cycle. `error` is set when the
  // state could not be saved (the running machine has the new firmware all the same).
  struct PowerCycleResult {
    bool updated = false;
    std::string error;
  };
  PowerCycleResult Restart();
  PowerCycleResult Shutdown();

  struct State;

 private:
  explicit SimulatedBios(std::shared_ptr<State> state);
  PowerCycleResult PowerCycle();
  std::shared_ptr<State> state_;
};

}  // namespace simulator::bios
