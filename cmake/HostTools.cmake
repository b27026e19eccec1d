# Build-time generators (payloadpack, ...) must run on the build machine. A native build uses its
# own targets; a cross build builds them natively in a nested tree first.
if(CMAKE_CROSSCOMPILING)
  include(ExternalProject)
  set(ROMWRIGHT_HOST_TOOLS_DIR ${CMAKE_BINARY_DIR}/host-tools)
  ExternalProject_Add(host_tools
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${ROMWRIGHT_HOST_TOOLS_DIR}
    CMAKE_GENERATOR Ninja
    CMAKE_ARGS -DROMWRIGHT_TOOLS_ONLY=ON -DCMAKE_BUILD_TYPE=Release -DROMWRIGHT_BUILD_TESTS=OFF
               -DROMWRIGHT_BUILD_BENCHMARKS=OFF -DROMWRIGHT_WINDOWS_TIER=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target payloadpack fwimage
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${ROMWRIGHT_HOST_TOOLS_DIR}/tools/payloadpack/payloadpack
                     ${ROMWRIGHT_HOST_TOOLS_DIR}/tools/fwimage/fwimage)
  set(PAYLOADPACK_EXECUTABLE ${ROMWRIGHT_HOST_TOOLS_DIR}/tools/payloadpack/payloadpack)
  set(PAYLOADPACK_DEPENDS host_tools)
  set(FWIMAGE_EXECUTABLE ${ROMWRIGHT_HOST_TOOLS_DIR}/tools/fwimage/fwimage)
  set(FWIMAGE_DEPENDS host_tools)
else()
  set(PAYLOADPACK_EXECUTABLE $<TARGET_FILE:payloadpack>)
  set(PAYLOADPACK_DEPENDS payloadpack)
  set(FWIMAGE_EXECUTABLE $<TARGET_FILE:fwimage>)
  set(FWIMAGE_DEPENDS fwimage)
endif()

find_package(Python3 REQUIRED COMPONENTS Interpreter)
