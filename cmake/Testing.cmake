# GoogleTest for both worlds: Debian's packaged library on the host, its sources under MinGW.
if(WIN32)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_googletest EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest_main ALIAS gtest_main)
    add_library(GTest::gtest ALIAS gtest)
  endif()
else()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# romwright_add_gtest(<name> LABEL <tier> SOURCES ... LIBS ... [WORKING_DIRECTORY dir])
# Host builds register every test case with CTest under the tier's label; Windows builds only
# produce the program, which the host's `windows` tier runs under Wine.
function(romwright_add_gtest name)
  cmake_parse_arguments(T "" "LABEL;WORKING_DIRECTORY" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    message(FATAL_ERROR "romwright_add_gtest(${name}): LABEL is required")
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main romwright_options)
  if(NOT WIN32)
    if(NOT T_WORKING_DIRECTORY)
      set(T_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    gtest_discover_tests(${name}
      TEST_PREFIX "${T_LABEL}."
      WORKING_DIRECTORY ${T_WORKING_DIRECTORY}
      PROPERTIES LABELS ${T_LABEL}
      DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()
