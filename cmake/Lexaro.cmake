# Build conventions shared by every part.

add_library(lexaro_warnings INTERFACE)
target_compile_options(lexaro_warnings INTERFACE
  -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wcast-align -Wunused -Wformat=2)

if(LEXARO_SANITIZE)
  # The standard library's own checks (bounds of operator[], front(), ...) run too.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=address,undefined)
endif()

# Every deliverable carries its version in a section of its own (".vellum.version"), read
# from the file without loading it (platform/elfversion.h describes the layout).
set(LEXARO_FILE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
set(LEXARO_PRODUCT_VERSION "${PROJECT_VERSION}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/version_section.cpp.in
               ${CMAKE_BINARY_DIR}/generated/version_section.cpp @ONLY)
function(lexaro_version_section target)
  target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated/version_section.cpp)
endfunction()

# A library that programs load by file name: <Name>.so in the program's directory.
# Only exported names leave it, and nothing in it may pin it in memory after dlclose
# (GCC's unique symbols for inline and template statics would).
function(lexaro_module name)
  add_library(${name} MODULE ${ARGN})
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".so"
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -fno-gnu-unique)
  endif()
  # Under the sanitizers the runtime lives in the executable that loads the module, so
  # the module's references to it stay open until it is loaded.
  if(NOT LEXARO_SANITIZE)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  target_link_libraries(${name} PRIVATE lexaro_warnings)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/include)
  lexaro_version_section(${name})
endfunction()

# A program of the suite (a deliverable), built into the program's directory.
# lexaro_program(name a.cpp ...); link what it needs with target_link_libraries.
function(lexaro_program name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${LEXARO_BIN_DIR} AUTOMOC ON)
  target_link_libraries(${name} PRIVATE lexaro_warnings)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR})
  lexaro_version_section(${name})
endfunction()

# A static library of windows (Qt Widgets), linked into the programs and their tests.
# lexaro_qt_library(name a.cpp ...)
function(lexaro_qt_library name)
  add_library(${name} STATIC ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  target_link_libraries(${name} PUBLIC Qt6::Widgets PRIVATE lexaro_warnings)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR})
endfunction()

# The start the test helpers share: T_SOURCES, T_LIBS, T_LABELS, T_TIMEOUT (120 s unless
# given) and the options named in flags parsed from the arguments, and the test program
# added in build/tests.
macro(lexaro_test_program name flags)
  cmake_parse_arguments(T "${flags}" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endmacro()

# A Qt Test program run by CTest: offscreen, or under a real X server (xvfb-run -a) with
# XVFB. cmake/run-qt-test.sh sets the environment (the browser's sandbox switch only
# when the tests run as root).
# lexaro_qt_test(name SOURCES a.cpp ... [LIBS x ...] [XVFB] [LABELS l ...] [TIMEOUT s])
function(lexaro_qt_test name)
  if(NOT LEXARO_TESTS)
    return()
  endif()
  lexaro_test_program(${name} "XVFB" ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  target_link_libraries(${name} PRIVATE Qt6::Test Qt6::Widgets lexaro_warnings ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE LEXARO_BIN_DIR="${LEXARO_BIN_DIR}")
  if(T_XVFB)
    set(display xvfb)
  else()
    set(display offscreen)
  endif()
  add_test(NAME ${name}
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/run-qt-test.sh ${display} ${LEXARO_BIN_DIR}
            $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES LABELS "qt;${T_LABELS}" TIMEOUT ${T_TIMEOUT})
  if(T_XVFB)
    lexaro_xserver_tests(${name})
  endif()
endfunction()

# Tests that start an X server with xvfb-run -a run one at a time: two of them starting
# together can pick the same free display number, and the second server then fails.
function(lexaro_xserver_tests)
  set_tests_properties(${ARGN} PROPERTIES RESOURCE_LOCK xserver)
endfunction()

# An engine library: <Name>.so built from its sources as lexaro_module builds it,
# linked with LIBS (static libraries and the module frame's objects, of which each
# library gets its own copy), only the names of EXPORTS_MAP leaving it when one is given.
# With CORE, the same compiled objects also make a static library of that name (its
# objects target is <core>_objs) for in-process tests and fuzzers.
# lexaro_engine(Name SOURCES a.cpp ... [LIBS ...] [EXPORTS_MAP file] [CORE name])
function(lexaro_engine name)
  cmake_parse_arguments(E "" "CORE;EXPORTS_MAP" "SOURCES;LIBS" ${ARGN})
  if(E_CORE)
    set(objs ${E_CORE}_objs)
    add_library(${objs} OBJECT ${E_SOURCES})
    set_target_properties(${objs} PROPERTIES
      CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${objs} PRIVATE -fno-gnu-unique)
    endif()
    target_include_directories(${objs} PUBLIC ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR})
    target_link_libraries(${objs} PRIVATE lexaro_warnings PUBLIC ${E_LIBS})
    lexaro_module(${name} $<TARGET_OBJECTS:${objs}>)
    add_library(${E_CORE} STATIC $<TARGET_OBJECTS:${objs}>)
    target_link_libraries(${E_CORE} PUBLIC ${E_LIBS})
    target_include_directories(${E_CORE} PUBLIC ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR})
  else()
    lexaro_module(${name} ${E_SOURCES})
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${E_LIBS})
  if(E_EXPORTS_MAP)
    target_link_options(${name} PRIVATE -Wl,--version-script=${E_EXPORTS_MAP})
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${E_EXPORTS_MAP})
  endif()
endfunction()

# A static library linked into modules and programs; each module gets its own copy
# of its state.
function(lexaro_static name)
  add_library(${name} STATIC ${ARGN})
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -fno-gnu-unique)
  endif()
  target_link_libraries(${name} PRIVATE lexaro_warnings)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR})
endfunction()

# A GoogleTest program. Every test case runs in a process of its own (CTest runs them
# one by one), so process-wide library state starts fresh in each case.
# lexaro_gtest(name SOURCES a.cpp ... [LIBS x ...] [LABELS l ...] [TIMEOUT s])
function(lexaro_gtest name)
  if(NOT LEXARO_TESTS)
    return()
  endif()
  lexaro_test_program(${name} "" ${ARGN})
  target_link_libraries(${name} PRIVATE lexaro_testsupport GTest::gmock GTest::gtest_main
                        lexaro_warnings ${T_LIBS})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      ENVIRONMENT "LD_LIBRARY_PATH=${LEXARO_BIN_DIR};ASAN_OPTIONS=detect_leaks=1"
      LABELS "${T_LABELS}"
      TIMEOUT ${T_TIMEOUT})
endfunction()

# A libFuzzer target, run by CTest for a bounded time; any finding fails the test.
# Inputs a fuzzer once crashed on live in <dir>/fuzz/regress and are replayed first.
# lexaro_fuzzer(name SOURCES f.cpp [LIBS ...] [SECONDS n] [CORPUS dir] [REGRESS dir])
function(lexaro_fuzzer name)
  if(NOT LEXARO_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "SECONDS;CORPUS;REGRESS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_SECONDS)
    set(F_SECONDS 60)
  endif()
  add_executable(${name} ${F_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE lexaro_warnings ${F_LIBS})
  target_compile_definitions(${name} PRIVATE LEXARO_BIN_DIR="${LEXARO_BIN_DIR}")
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR})
  set(work ${CMAKE_BINARY_DIR}/fuzz/${name}.work)
  set(dirs)
  if(F_REGRESS)
    list(APPEND dirs ${F_REGRESS})
  endif()
  add_test(NAME ${name}.regress
    COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${LEXARO_BIN_DIR}
            ${CMAKE_SOURCE_DIR}/cmake/run-fuzzer.sh $<TARGET_FILE:${name}> regress ${work} ${F_REGRESS})
  add_test(NAME ${name}.run
    COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${LEXARO_BIN_DIR}
            ${CMAKE_SOURCE_DIR}/cmake/run-fuzzer.sh $<TARGET_FILE:${name}> ${F_SECONDS} ${work} ${F_CORPUS})
  set_tests_properties(${name}.regress ${name}.run PROPERTIES LABELS fuzz)
  set_tests_properties(${name}.run PROPERTIES TIMEOUT 900 DEPENDS ${name}.regress)
endfunction()

# A Google Benchmark program; built, never run by the tests.
function(lexaro_bench name)
  if(NOT LEXARO_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE benchmark::benchmark lexaro_warnings ${B_LIBS})
  target_compile_definitions(${name} PRIVATE LEXARO_BIN_DIR="${LEXARO_BIN_DIR}")
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR})
endfunction()

# Data files of the current source folder copied into the program's directory, kept up
# to date by the target name (built with everything).
function(lexaro_data name)
  set(outputs)
  foreach(f IN LISTS ARGN)
    add_custom_command(OUTPUT ${LEXARO_BIN_DIR}/${f}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_SOURCE_DIR}/${f}
              ${LEXARO_BIN_DIR}/${f}
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${f})
    list(APPEND outputs ${LEXARO_BIN_DIR}/${f})
  endforeach()
  add_custom_target(${name} ALL DEPENDS ${outputs})
endfunction()
