# Romwright's RT_RCDATA payloads, packed at build time (CRC-32/BZIP2 and size header, LZNT1).
# Included from firmwareupdate/romwright/CMakeLists.txt; defines ROMWRIGHT_RCDATA, the <id> <file>
# list for romwright_add_resources().
set(ROMWRIGHT_PAYLOAD_DIR ${CMAKE_BINARY_DIR}/payloads)
set(ROMWRIGHT_DEFAULT_SETTINGS ${CMAKE_CURRENT_LIST_DIR}/default_settings.ini)

add_custom_command(OUTPUT ${ROMWRIGHT_PAYLOAD_DIR}/payload3000.bin
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ROMWRIGHT_PAYLOAD_DIR}
  COMMAND ${PAYLOADPACK_EXECUTABLE} ${ROMWRIGHT_DEFAULT_SETTINGS} ${ROMWRIGHT_PAYLOAD_DIR}/payload3000.bin
  DEPENDS ${PAYLOADPACK_DEPENDS} ${ROMWRIGHT_DEFAULT_SETTINGS}
  COMMENT "Packing the default settings file as payload 3000"
  VERBATIM)

set(ROMWRIGHT_RCDATA
  3000 ${ROMWRIGHT_PAYLOAD_DIR}/payload3000.bin)
