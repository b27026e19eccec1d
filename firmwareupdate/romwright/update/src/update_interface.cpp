/*
 * Decides, from the update interface version, whether a capsule type has typed uploads and which
 * upload flag MF1301 sends it with. Higher versions add types: BIOS first, then the LPC, base EC
 * and battery types, then eSPI EC and USB PD.
 */
#include "romwright/update/update_interface.h"

namespace romwright {

bool InterfaceSupportsType(const UpdateInterface& updateInterface, CapsuleType type) {
  switch (type) {
    case CapsuleType::Bios:
    case CapsuleType::BiosWithMe:
      return updateInterface.AtLeast(4);
    case CapsuleType::LpcEc:
    case CapsuleType::Battery:
    case CapsuleType::BaseEc:
      return updateInterface.AtLeast(5);
    case CapsuleType::EspiEc:
    case CapsuleType::UsbPd0:
    case CapsuleType::UsbPd1:
      return updateInterface.AtLeast(6);
    // Unknown and unlisted types are never typed.
    default:
      return false;
  }
}

// Typed flags run from 2 to 8, and both USB PD ports share flag 8. Without typed support, only
// BIOS (0) and LPC EC (1) get a flag; any other type gets nullopt.
std::optional<uint16_t> UploadFlag(const UpdateInterface& updateInterface, CapsuleType type) {
  if (InterfaceSupportsType(updateInterface, type)) {
    switch (type) {
      case CapsuleType::Bios: return 2;
      case CapsuleType::LpcEc: return 5;
      case CapsuleType::BiosWithMe: return 3;
      case CapsuleType::Battery: return 4;
      case CapsuleType::BaseEc: return 6;
      case CapsuleType::EspiEc: return 7;
      case CapsuleType::UsbPd0:
      case CapsuleType::UsbPd1: return 8;
      default: return std::nullopt;
    }
  }
  // Before typed uploads only the BIOS and the LPC EC had flags of their own.
  if (type == CapsuleType::Bios) return 0;
  if (type == CapsuleType::LpcEc) return 1;
  return std::nullopt;
}

}  // namespace romwright
