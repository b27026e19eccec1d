# The host side of the `windows` test tier: whether it is on, where the MinGW builds and the Wine
# prefix live, and romwright_add_wine_test() for host-side tests that need the prefix (e.g.
# differential tests comparing a host program's output with a Windows program's).
#
# Include it from any folder: include(${Romwright_SOURCE_DIR}/tests/windows/WineTest.cmake)
#
# Sets:
#   ROMWRIGHT_WINE_TIER          ON when the tier runs in this build
#   ROMWRIGHT_WIN64_BINARY_DIR   the x86_64 MinGW build (tests on)
#   ROMWRIGHT_WIN32_BINARY_DIR   the i686 MinGW build (tests off)
#   ROMWRIGHT_WINE_PREFIX        the Wine prefix the tier's setup test creates
#   ROMWRIGHT_WINE_RUNNER        tests/windows/wine_run.sh (`run <prefix> <program> [args]`)
#   ROMWRIGHT_WINE_FIXTURE       the CTest fixture that owns the prefix
include_guard(DIRECTORY)

set(ROMWRIGHT_WIN64_BINARY_DIR ${CMAKE_BINARY_DIR}/win64)
set(ROMWRIGHT_WIN32_BINARY_DIR ${CMAKE_BINARY_DIR}/win32)
set(ROMWRIGHT_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(ROMWRIGHT_WINE_RUNNER ${CMAKE_CURRENT_LIST_DIR}/wine_run.sh)
set(ROMWRIGHT_WINE_FIXTURE romwright_wine_prefix)

set(ROMWRIGHT_WINE_TIER OFF)
set(ROMWRIGHT_WINE_TIER_MISSING "")
if(WIN32)
  set(ROMWRIGHT_WINE_TIER_MISSING "a host build (this one targets Windows)")
elseif(NOT ROMWRIGHT_WINDOWS_TIER)
  set(ROMWRIGHT_WINE_TIER_MISSING "-DROMWRIGHT_WINDOWS_TIER=ON")
elseif(NOT ROMWRIGHT_BUILD_TESTS)
  set(ROMWRIGHT_WINE_TIER_MISSING "-DROMWRIGHT_BUILD_TESTS=ON")
else()
  find_program(ROMWRIGHT_MINGW64_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++)
  find_program(ROMWRIGHT_MINGW32_CXX NAMES i686-w64-mingw32-g++-posix i686-w64-mingw32-g++)
  find_program(ROMWRIGHT_WINE NAMES wine)
  find_program(ROMWRIGHT_WINESERVER NAMES wineserver PATHS /usr/lib/wine)
  foreach(tool ROMWRIGHT_MINGW64_CXX ROMWRIGHT_MINGW32_CXX ROMWRIGHT_WINE ROMWRIGHT_WINESERVER)
    if(NOT ${tool})
      list(APPEND ROMWRIGHT_WINE_TIER_MISSING ${tool})
    endif()
  endforeach()
  if(NOT ROMWRIGHT_WINE_TIER_MISSING)
    set(ROMWRIGHT_WINE_TIER ON)
  endif()
endif()

# romwright_add_wine_test(NAME <name> COMMAND <command...> [WORKING_DIRECTORY <dir>] [TIMEOUT <s>])
# A `windows` test that runs after the prefix exists, never beside another test of the tier, with
# WINEPREFIX, WINE and WINESERVER set so that its command can call `${ROMWRIGHT_WINE_RUNNER} run`
# or Wine directly. Does nothing when the tier is off.
function(romwright_add_wine_test)
  cmake_parse_arguments(W "" "NAME;WORKING_DIRECTORY;TIMEOUT" "COMMAND" ${ARGN})
  if(NOT W_NAME OR NOT W_COMMAND)
    message(FATAL_ERROR "romwright_add_wine_test: NAME and COMMAND are required")
  endif()
  if(NOT ROMWRIGHT_WINE_TIER)
    return()
  endif()
  if(NOT W_WORKING_DIRECTORY)
    set(W_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  if(NOT W_TIMEOUT)
    set(W_TIMEOUT 900)
  endif()
  set(environment
    WINEPREFIX=${ROMWRIGHT_WINE_PREFIX} WINE=${ROMWRIGHT_WINE} WINESERVER=${ROMWRIGHT_WINESERVER}
    WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=")
  add_test(NAME ${W_NAME} COMMAND ${W_COMMAND} WORKING_DIRECTORY ${W_WORKING_DIRECTORY})
  set_tests_properties(${W_NAME} PROPERTIES
    LABELS windows
    FIXTURES_REQUIRED ${ROMWRIGHT_WINE_FIXTURE}
    RESOURCE_LOCK ${ROMWRIGHT_WINE_FIXTURE}
    TIMEOUT ${W_TIMEOUT}
    ENVIRONMENT "${environment}")
endfunction()
