/*
 * Maps an upload flag to the kind of capsule it carries and parses the uploaded bytes with that
 * kind's reader. recognised() then says whether that parse filled the field the kind needs.
 * ReadCapsule always sets kind, so an unknown flag yields a None content that is never recognised.
 */
#include "simulator/bios/capsule_images.h"

namespace simulator::bios {

// Flags 0 and 2 both mean a BIOS capsule, and flags 1 and 5 both mean an LPC EC; any flag above 8
// gives None.
CapsuleKind KindOfUploadFlag(uint16_t uploadFlag) {
  switch (uploadFlag) {
    case 0:
    case 2: return CapsuleKind::Bios;
    case 3: return CapsuleKind::BiosWithMe;
    case 1:
    case 5: return CapsuleKind::LpcEc;
    case 4: return CapsuleKind::Battery;
    case 6: return CapsuleKind::BaseEc;
    case 7: return CapsuleKind::EspiEc;
    case 8: return CapsuleKind::UsbPd;
    default: return CapsuleKind::None;
  }
}

bool CapsuleContent::recognised() const {
  switch (kind) {
    case CapsuleKind::Bios:
    case CapsuleKind::BiosWithMe: return bios.has_value();
    case CapsuleKind::LpcEc:
    case CapsuleKind::BaseEc:
    case CapsuleKind::EspiEc: return ec.has_value();
    case CapsuleKind::Battery: return !batteries.empty();
    case CapsuleKind::UsbPd: return usbPd.has_value();
    case CapsuleKind::None: return false;
  }
  return false;
}

CapsuleContent ReadCapsule(uint16_t uploadFlag, std::span<const uint8_t> bytes) {
  CapsuleContent content;
  content.kind = KindOfUploadFlag(uploadFlag);
  switch (content.kind) {
    case CapsuleKind::Bios:
    case CapsuleKind::BiosWithMe:
      content.bios = ReadBiosImage(bytes);
      break;
    case CapsuleKind::LpcEc:
      content.ec = ReadAmiEcImage(bytes);
      break;
    case CapsuleKind::BaseEc:
      // Only an image with the base EC length and mark bit is parsed; any other leaves ec empty,
      // so recognised() reports false.
      if (IsBaseEcShape(bytes)) content.ec = ReadAmiEcImage(bytes);
      break;
    case CapsuleKind::EspiEc:
      content.ec = ReadEspiEcImage(bytes);
      break;
    case CapsuleKind::Battery:
      content.batteries = ReadBatteryImage(bytes);
      break;
    case CapsuleKind::UsbPd:
      content.usbPd = ReadUsbPdImage(bytes);
      break;
    case CapsuleKind::None:
      break;
  }
  return content;
}

}  // namespace simulator::bios
