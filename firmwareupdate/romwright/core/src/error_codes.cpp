/*
 * Maps each program error code to a string-resource message id and to whether a message box is
 * shown, with a short description per row. Every lookup scans the table in order and takes the
 * first row with the code. A code with no row gets kStringUnexpectedError and a box, which is the
 * same message the kErrorUnexpected row carries.
 */
#include "romwright/core/error_codes.h"

namespace romwright {
namespace {

// Names for the box column, so that each row reads as showing or suppressing the message box.
constexpr bool kBox = true;
constexpr bool kNoBox = false;

// Rows are code, message id, box flag, description. Many codes share a message id: for example,
// 201 to 214 all use 129 and 1003 to 1017 all use 133, so only the code itself tells those
// failures apart. The three kNoBox rows are the already-running instance and the two user
// cancellations. Should a code appear twice, only its first row is ever found.
constexpr ErrorCodeRow kErrorCodes[] = {
    {100, 132, kBox, "the firmware-service driver could not be opened"},
    {kErrorAlreadyRunning, 104, kNoBox, "another instance of the program is already running"},
    {kErrorCanceledByUser, 114, kNoBox, "the user declined the confirmation"},
    {103, 123, kBox, "`RequireWinPE` is set and the program is not running on Windows PE"},
    {200, 129, kBox, "the BIOS updater reported status 3, or the power state could not be read"},
    {201, 129, kBox, "the machine ID check failed"},
    {202, 129, kBox, "the model number check failed"},
    {203, 129, kBox, "the BIOS major version differs and `PermitDifferentMajor` is not set"},
    {204, 129, kBox, "the BIOS minor version differs and `PermitDifferentMinor` is not set"},
    {205, 129, kBox, "update from M00 to M00 and `PermitM00ToM00` is not set"},
    {206, 129, kBox, "update from M00 to Mxx and `PermitM00ToMxx` is not set"},
    {207, 129, kBox, "update from Mxx to Mxx and `PermitMxxToMxx` is not set"},
    {208, 129, kBox, "update from Mxx to Myy and `PermitMxxToMyy` is not set"},
    {209, 129, kBox, "update from Mxx to M00 and `PermitMxxToM00` is not set"},
    {210, 129, kBox, "update from a sample BIOS and `PermitFromSampleBios` is not set"},
    {211, 129, kBox, "update to a sample BIOS and `PermitToSampleBios` is not set"},
    {212, 129, kBox, "the current BIOS version does not match `LimitVersionRegEx`"},
    {213, 129, kBox, "the current BIOS version string differs from `LimitVersionStr`"},
    {214, 129, kBox, "the serial number check failed"},
    {220, 143, kBox, "the embedded controller version is below the required one"},
    {250, 129, kBox, "the BIOS reports a Computrace difference and `IgnoreComputrace` is 0"},
    {251, 117, kBox, "Intel anti-theft technology is active, or its timer cannot be checked"},
    {254, 124, kBox, "the Intel anti-theft timer is about to expire"},
    {255, 138, kBox, "`UseExternalRom` is set but no ROM file is given"},
    {256, 139, kBox, "the ROM file cannot be read"},
    {280, 129, kBox, "the BIOS update interface's major version is not 0"},
    {281, 129, kBox, "the BIOS updater reported status 9"},
    {282, 129, kBox, "the BIOS updater reported status 5"},
    {283, 129, kBox, "the additional check did not pass"},
    {284, 129, kBox, "the BIOS updater reported status 13"},
    {285, 129, kBox, "the password encoding of the new BIOS differs"},
    {286, 129, kBox, "the NVRAM is not compatible with the new BIOS"},
    {300, 105, kBox, "the new BIOS is the same version and `SameVersionPolicy` says stop"},
    {301, 105, kBox, "the new BIOS is older and `DowngradePolicy` says stop"},
    {302, 130, kBox, "the management engine would be downgraded"},
    {303, 131, kBox, "the TXE would be downgraded"},
    {304, 125, kBox, "the management-engine SKU differs"},
    {305, 126, kBox, "the TXE SKU differs"},
    {310, 106, kBox, "a supervisor password is set and the run is not interactive"},
    {311, 118, kBox, "the supervisor password is locked after three wrong entries"},
    {312, 115, kBox, "the supervisor and user passwords are locked after three wrong entries"},
    {kErrorPasswordCanceled, 120, kNoBox, "the user cancelled the password entry"},
    {314, 127, kBox, "hard disk lock is enabled"},
    {320, 107, kBox, "the AC adaptor or the battery is missing"},
    {321, 136, kBox, "the battery charge is too low"},
    {322, 137, kBox, "the AC adaptor or the battery is missing while powered through USB"},
    {323, 141, kBox, "the AC adaptor is missing"},
    {324, 142, kBox, "the AC adaptor is missing while powered through USB"},
    {330, 134, kBox, "the user is not a member of the Administrators group"},
    {340, 108, kBox, "BitLocker is active with a TPM protector and the policy forbids suspending it"},
    {350, 109, kBox, "the BIOS updater reported status 8"},
    {400, 144, kBox, "access to the EFI system partition failed"},
    {kErrorSettingsFile, 133, kBox, "the settings file could not be written"},
    {kErrorImageSize, 133, kBox, "the size of the built-in image could not be read"},
    {kErrorImageLoad, 133, kBox, "the built-in image could not be loaded"},
    {1003, 133, kBox, "the main window could not be created"},
    {1004, 133, kBox, "the BIOS updater reported status 14"},
    {1005, 133, kBox, "the BIOS reports a CRC error"},
    {1006, 133, kBox, "the current BIOS version string cannot be parsed"},
    {1007, 133, kBox, "the new BIOS version string cannot be parsed"},
    {1008, 133, kBox, "the BIOS updater reported status 6, or memory ran out in the password entry"},
    {1010, 133, kBox, "the BIOS updater reported status 7"},
    {1011, 133, kBox, "the BitLocker encryption state cannot be read"},
    {1012, 133, kBox, "the BitLocker TPM state cannot be read"},
    {1013, 133, kBox, "BitLocker could not be suspended"},
    {1014, 133, kBox, "the BIOS updater reported status 12"},
    {1015, 133, kBox, "the `CopyVariable` setting is malformed"},
    {1016, 133, kBox, "the `DeleteVariable` setting is malformed"},
    {1017, 133, kBox,
     "a regular-expression setting (`LimitMachineIdRegEx`, `LimitModelRegEx`, `LimitSerialNumberRegEx`, "
     "`LimitVersionRegEx`) cannot be used"},
    {kErrorUnexpected, kStringUnexpectedError, kBox,
     "any other failure (COM start-up, unknown updater status, unreadable BIOS attribute, unknown "
     "BIOS-reported result, unexpected answers in the password entry)"},
};

}  // namespace

// The span views the static array, so it stays valid for the whole run and keeps the table's
// order.
std::span<const ErrorCodeRow> ErrorCodeTable() { return kErrorCodes; }

// Linear search in table order, one comparison per row until a match; it returns null when no row
// has the code, which both functions below treat as an unexpected error.
const ErrorCodeRow* FindErrorCode(uint32_t code) {
  for (const ErrorCodeRow& row : kErrorCodes) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

// For example, 320 gives 107 and 1006 gives 133, while a code with no row gives
// kStringUnexpectedError.
uint32_t MessageIdForError(uint32_t code) {
  const ErrorCodeRow* row = FindErrorCode(code);
  return row != nullptr ? row->messageId : kStringUnexpectedError;
}

// A missing row shows a box, so only a kNoBox row returns false: kErrorCanceledByUser gives false,
// while 320 and an unknown code give true.
bool ErrorShowsBox(uint32_t code) {
  const ErrorCodeRow* row = FindErrorCode(code);
  // The null test comes first, so a missing row is never dereferenced.
  return row == nullptr || row->showsBox;
}

}  // namespace romwright
