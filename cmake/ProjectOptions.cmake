# Compiler settings shared by every target of the project.
add_library(romwright_options INTERFACE)
target_compile_features(romwright_options INTERFACE cxx_std_20)
target_compile_options(romwright_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Wnon-virtual-dtor)
if(WIN32)
  # Unicode Win32 API everywhere; no min/max macros.
  target_compile_definitions(romwright_options INTERFACE UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00)
  # Static runtime: the programs and tests run under Wine without MinGW DLLs beside them.
  target_link_options(romwright_options INTERFACE -static -static-libgcc -static-libstdc++)
endif()

set(ROMWRIGHT_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined")
if(ROMWRIGHT_SANITIZE)
  target_compile_options(romwright_options INTERFACE -fsanitize=${ROMWRIGHT_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(romwright_options INTERFACE -fsanitize=${ROMWRIGHT_SANITIZE})
endif()
