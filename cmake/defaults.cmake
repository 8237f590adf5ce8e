# One place for the switches every target of ours gets: warnings, and the sanitizers when asked.
function(filtresp_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(FILTRESP_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  # The fuzzers' build (make fuzz, with clang): the libraries get coverage for libFuzzer
  # and the sanitizers; the tools that run during the build stay plain.
  get_target_property(type ${target} TYPE)
  if(FILTRESP_FUZZ AND type STREQUAL "STATIC_LIBRARY")
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                                             -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  endif()
endfunction()

# What a program started from the shell links. The C++ runtime and libpng go into the
# executable: loading libstdc++ and resolving its thousands of symbols is about a
# millisecond of every start, as much as the rest of a short run's start-up together,
# and libpng with zlib a fifth of one more. Not in the sanitizer and fuzzer builds, whose
# runtimes expect the shared ones. The window program keeps the shared runtime: its
# graphics drivers bring C++ libraries of their own.
function(filtresp_program target)
  filtresp_defaults(${target})
  if(NOT FILTRESP_SANITIZE AND NOT FILTRESP_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
    set_target_properties(${target} PROPERTIES FILTRESP_STATIC_PNG ON)  # filtresp_png
  endif()
endfunction()

# A library made of every .cpp in the calling folder.
function(filtresp_folder_library target)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  filtresp_defaults(${target})
endfunction()

# A test program made of every .cpp in the calling folder, one ctest entry per test.
#   filtresp_test_program(name [SERIAL] LIBRARIES...)
# SERIAL: its tests run alone, for those that drive real terminals and X servers and
# would otherwise race a loaded machine.
function(filtresp_test_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "SERIAL" "" "")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${target} ${sources})
  filtresp_defaults(${target})
  target_link_libraries(${target} PRIVATE ${arg_UNPARSED_ARGUMENTS} GTest::gtest filtresp_test_main)
  target_compile_definitions(${target} PRIVATE
    FILTRESP_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    FILTRESP_BUILD_DIR="${PROJECT_BINARY_DIR}")
  set(properties)
  if(arg_SERIAL)
    set(properties PROPERTIES RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${target} WORKING_DIRECTORY ${PROJECT_BINARY_DIR} DISCOVERY_TIMEOUT 30 ${properties})
endfunction()
