# Romwright's RT_RCDATA payloads, packed at build time (CRC-32/BZIP2 and size header, LZNT1).
# Included from firmwareupdate/romwright/app/CMakeLists.txt; defines ROMWRIGHT_RCDATA, the <id> <file>
# list for romwright_add_resources().
set(ROMWRIGHT_PAYLOAD_DIR ${CMAKE_BINARY_DIR}/payloads)
set(ROMWRIGHT_DEFAULT_SETTINGS ${CMAKE_CURRENT_LIST_DIR}/default_settings.ini)

add_custom_command(OUTPUT ${ROMWRIGHT_PAYLOAD_DIR}/payload3000.bin
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ROMWRIGHT_PAYLOAD_DIR}
  COMMAND ${PAYLOADPACK_EXECUTABLE} ${ROMWRIGHT_DEFAULT_SETTINGS} ${ROMWRIGHT_PAYLOAD_DIR}/payload3000.bin
  DEPENDS ${PAYLOADPACK_DEPENDS} ${ROMWRIGHT_DEFAULT_SETTINGS}
  COMMENT "Packing the default settings file as payload 3000"
  VERBATIM)

# Payload 3003: the embedded firmware image, written by fwimage from its description and packed.
# ROMWRIGHT_EMBEDDED_IMAGE is the expanded image (0x01500000 bytes), for tests that want the file.
set(ROMWRIGHT_EMBEDDED_IMAGE_DESCRIPTION ${CMAKE_CURRENT_LIST_DIR}/embedded_image.json)
set(ROMWRIGHT_EMBEDDED_IMAGE ${ROMWRIGHT_PAYLOAD_DIR}/embedded_image.bin)
add_custom_command(OUTPUT ${ROMWRIGHT_EMBEDDED_IMAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ROMWRIGHT_PAYLOAD_DIR}
  COMMAND ${FWIMAGE_EXECUTABLE} build ${ROMWRIGHT_EMBEDDED_IMAGE_DESCRIPTION} ${ROMWRIGHT_EMBEDDED_IMAGE}
  DEPENDS ${FWIMAGE_DEPENDS} ${ROMWRIGHT_EMBEDDED_IMAGE_DESCRIPTION}
  COMMENT "Building the embedded firmware image"
  VERBATIM)
add_custom_command(OUTPUT ${ROMWRIGHT_PAYLOAD_DIR}/payload3003.bin
  COMMAND ${PAYLOADPACK_EXECUTABLE} ${ROMWRIGHT_EMBEDDED_IMAGE} ${ROMWRIGHT_PAYLOAD_DIR}/payload3003.bin
  DEPENDS ${PAYLOADPACK_DEPENDS} ${ROMWRIGHT_EMBEDDED_IMAGE}
  COMMENT "Packing the embedded firmware image as payload 3003"
  VERBATIM)

set(ROMWRIGHT_RCDATA
  3000 ${ROMWRIGHT_PAYLOAD_DIR}/payload3000.bin
  3003 ${ROMWRIGHT_PAYLOAD_DIR}/payload3003.bin)
