# Fuzz targets: a libFuzzer program under clang, our deterministic replay driver
# (fuzz/replay_main.cpp) under GCC; either way one CTest test labelled `fuzz` per target that runs
# for a short, bounded time over a fresh copy of the target's seeds.
#
# romwright_add_fuzz_target(<name> SOURCES ... [LIBS ...] [SEEDS <folders or files>...] [DEPENDS <targets>...])
#   Builds `<name>_fuzz` from SOURCES (which define LLVMFuzzerTestOneInput) and registers the test
#   "fuzz.<name>". DEPENDS names targets that make generated seeds.
#
# Under clang every library in LIBS (and what it links, transitively) is compiled again with the
# fuzzer's coverage and the sanitizers: a fuzzer that cannot see inside the code under test is
# blind, and an overflow there would go unnoticed. Under GCC the libraries are linked as they are;
# the host-asan preset (ROMWRIGHT_SANITIZE) instruments them. Imported targets that those
# libraries link must be found in the calling folder as well (they are not global).
#
# This file is also the tests' runner: `cmake -D... -P Fuzzing.cmake` runs the block below.

if(CMAKE_SCRIPT_MODE_FILE)
  # FUZZ_PROGRAM, FUZZ_WORK_DIR, FUZZ_ARTIFACT_DIR, and '|'-separated FUZZ_SEEDS and FUZZ_ARGS.
  string(REPLACE "|" ";" seeds "${FUZZ_SEEDS}")
  string(REPLACE "|" ";" args "${FUZZ_ARGS}")
  set(corpus ${FUZZ_WORK_DIR}/corpus)
  # A fresh corpus every run: libFuzzer adds to it, and runs must not depend on earlier ones.
  file(REMOVE_RECURSE ${FUZZ_WORK_DIR})
  file(MAKE_DIRECTORY ${corpus} ${FUZZ_ARTIFACT_DIR})
  set(index 0)
  foreach(seed IN LISTS seeds)
    if(IS_DIRECTORY ${seed})
      file(GLOB_RECURSE files LIST_DIRECTORIES false ${seed}/*)
    elseif(EXISTS ${seed})
      set(files ${seed})
    else()
      message(FATAL_ERROR "fuzz seed not found: ${seed}")
    endif()
    foreach(file IN LISTS files)
      get_filename_component(base ${file} NAME)
      if(base MATCHES "^\\.")
        continue()  # stamps of the seed generators
      endif()
      math(EXPR index "${index} + 1")
      file(COPY_FILE ${file} ${corpus}/${index}-${base})
    endforeach()
  endforeach()
  execute_process(COMMAND ${FUZZ_PROGRAM} ${args} -artifact_prefix=${FUZZ_ARTIFACT_DIR}/ ${corpus}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${FUZZ_PROGRAM} failed (${result}); the failing input is in ${FUZZ_ARTIFACT_DIR}")
  endif()
  return()
endif()

include_guard(DIRECTORY)

set(ROMWRIGHT_FUZZ_SECONDS 8 CACHE STRING "Upper bound of each fuzz test's mutation phase, in seconds")
set(ROMWRIGHT_FUZZ_RUNS 100000 CACHE STRING "Mutated inputs per fuzz test in GCC builds (the replay driver)")
set(ROMWRIGHT_FUZZ_RUNNER ${CMAKE_CURRENT_LIST_FILE})
get_filename_component(ROMWRIGHT_FUZZ_REPLAY_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../fuzz/replay_main.cpp ABSOLUTE)

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(ROMWRIGHT_FUZZ_WITH_LIBFUZZER ON)
else()
  set(ROMWRIGHT_FUZZ_WITH_LIBFUZZER OFF)
endif()
set(_romwright_fuzz_sanitizers address,undefined)
set(_romwright_fuzz_instrument_flags
  -fsanitize=fuzzer-no-link,${_romwright_fuzz_sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer)

# The copy of `lib` compiled with the fuzzer's instrumentation (`lib` itself when it is not ours).
function(_romwright_fuzz_copy_of lib out_var)
  if(NOT TARGET ${lib} OR lib STREQUAL "romwright_options")
    set(${out_var} ${lib} PARENT_SCOPE)
    return()
  endif()
  get_target_property(aliased ${lib} ALIASED_TARGET)
  if(aliased)
    set(lib ${aliased})
  endif()
  get_target_property(imported ${lib} IMPORTED)
  get_target_property(type ${lib} TYPE)
  if(imported OR NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|INTERFACE_LIBRARY)$")
    set(${out_var} ${lib} PARENT_SCOPE)
    return()
  endif()
  set(copy ${lib}_fuzzcopy)
  set(${out_var} ${copy} PARENT_SCOPE)
  if(TARGET ${copy})
    return()
  endif()

  if(type STREQUAL "INTERFACE_LIBRARY")
    add_library(${copy} INTERFACE)
    set(link_scope INTERFACE)
    set(links)
  else()
    get_target_property(sources ${lib} SOURCES)
    get_target_property(source_dir ${lib} SOURCE_DIR)
    get_target_property(binary_dir ${lib} BINARY_DIR)
    set(absolute_sources)
    set(has_generated_sources OFF)
    foreach(source IN LISTS sources)
      if(NOT IS_ABSOLUTE ${source} AND NOT source MATCHES "^\\$<")
        if(EXISTS ${source_dir}/${source})
          set(source ${source_dir}/${source})
        else()
          set(source ${binary_dir}/${source})
        endif()
      endif()
      get_source_file_property(generated ${source} DIRECTORY ${source_dir} GENERATED)
      if(generated)
        set(has_generated_sources ON)
      endif()
      list(APPEND absolute_sources ${source})
    endforeach()
    add_library(${copy} STATIC ${absolute_sources})
    if(has_generated_sources)
      # The original's folder makes them; they must exist before the copy compiles them.
      add_dependencies(${copy} ${lib})
    endif()
    foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FEATURES CXX_STANDARD)
      get_target_property(value ${lib} ${property})
      if(value)
        set_property(TARGET ${copy} PROPERTY ${property} ${value})
      endif()
    endforeach()
    target_compile_options(${copy} PRIVATE ${_romwright_fuzz_instrument_flags})
    # Everything a static library links is needed by the program in the end.
    set(link_scope PUBLIC)
    get_target_property(links ${lib} LINK_LIBRARIES)
    if(NOT links)
      set(links)
    endif()
  endif()

  foreach(property INTERFACE_INCLUDE_DIRECTORIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES INTERFACE_COMPILE_DEFINITIONS
                   INTERFACE_COMPILE_OPTIONS INTERFACE_COMPILE_FEATURES INTERFACE_LINK_OPTIONS)
    get_target_property(value ${lib} ${property})
    if(value)
      set_property(TARGET ${copy} PROPERTY ${property} ${value})
    endif()
  endforeach()
  get_target_property(interface_links ${lib} INTERFACE_LINK_LIBRARIES)
  if(interface_links)
    list(APPEND links ${interface_links})
  endif()
  set(mapped)
  foreach(item IN LISTS links)
    if(item MATCHES "^::@")
      continue()  # markers of the folder a link was made in
    endif()
    if(item MATCHES "^\\$<LINK_ONLY:([^>]+)>$")
      set(item ${CMAKE_MATCH_1})
    endif()
    _romwright_fuzz_copy_of(${item} mapped_item)
    list(APPEND mapped ${mapped_item})
  endforeach()
  if(mapped)
    list(REMOVE_DUPLICATES mapped)
    target_link_libraries(${copy} ${link_scope} ${mapped})
  endif()
endfunction()

# The replay driver, built once for every GCC fuzz target.
function(_romwright_fuzz_replay_driver)
  if(TARGET romwright_fuzz_replay)
    return()
  endif()
  add_library(romwright_fuzz_replay OBJECT ${ROMWRIGHT_FUZZ_REPLAY_SOURCE})
  target_link_libraries(romwright_fuzz_replay PRIVATE base romwright_options)
  if(ROMWRIGHT_SANITIZE)
    target_compile_definitions(romwright_fuzz_replay PRIVATE ROMWRIGHT_FUZZ_SANITIZED=1)
  endif()
endfunction()

function(romwright_add_fuzz_target name)
  if(WIN32 OR ROMWRIGHT_TOOLS_ONLY OR NOT ROMWRIGHT_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;SEEDS;DEPENDS" ${ARGN})
  if(NOT F_SOURCES)
    message(FATAL_ERROR "romwright_add_fuzz_target(${name}): SOURCES is required")
  endif()
  set(target ${name}_fuzz)
  add_executable(${target} ${F_SOURCES})

  if(ROMWRIGHT_FUZZ_WITH_LIBFUZZER)
    set(libs)
    foreach(lib IN LISTS F_LIBS)
      _romwright_fuzz_copy_of(${lib} copy)
      list(APPEND libs ${copy})
    endforeach()
    target_compile_options(${target} PRIVATE ${_romwright_fuzz_instrument_flags})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,${_romwright_fuzz_sanitizers})
    set(run_args -max_total_time=${ROMWRIGHT_FUZZ_SECONDS} -rss_limit_mb=2048 -timeout=30 -print_final_stats=1)
  else()
    _romwright_fuzz_replay_driver()
    set(libs ${F_LIBS} romwright_fuzz_replay)
    set(run_args -runs=${ROMWRIGHT_FUZZ_RUNS} -max_total_time=${ROMWRIGHT_FUZZ_SECONDS})
  endif()
  target_link_libraries(${target} PRIVATE ${libs} romwright_options)
  if(F_DEPENDS)
    add_dependencies(${target} ${F_DEPENDS})
  endif()

  string(REPLACE ";" "|" seeds "${F_SEEDS}")
  string(REPLACE ";" "|" args "${run_args}")
  add_test(NAME fuzz.${name}
    COMMAND ${CMAKE_COMMAND}
      -DFUZZ_PROGRAM=$<TARGET_FILE:${target}>
      -DFUZZ_WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/${name}.run
      -DFUZZ_ARTIFACT_DIR=${CMAKE_CURRENT_BINARY_DIR}/${name}.artifacts
      -DFUZZ_SEEDS=${seeds}
      -DFUZZ_ARGS=${args}
      -P ${ROMWRIGHT_FUZZ_RUNNER})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 120)
endfunction()
