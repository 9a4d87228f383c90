# Test helpers. Windows test programs run under Wine through the cross-compiling emulator
# (tests/harness/wine-run.sh), which prepares the prefix, the server and Xvfb on first use.
if(NOT VANTREL_BUILD_TESTS)
  return()
endif()

enable_testing()
include(GoogleTest)

set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(VANTREL_HARNESS_DIR ${CMAKE_SOURCE_DIR}/tests/harness)

# vantrel_add_gtest(<target> SOURCES ... [LIBS ...] [FRESH_PREFIX <name>] [LABELS ...])
#   A GoogleTest program. On Windows builds it runs under Wine; FRESH_PREFIX gives the whole
#   program a fresh copy of the template prefix (for tests that change the machine).
function(vantrel_add_gtest target)
  cmake_parse_arguments(arg "" "FRESH_PREFIX;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${target} ${arg_SOURCES})
  target_link_libraries(${target} PRIVATE vantrel_options GTest::gmock_main ${arg_LIBS})
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  set(labels ${arg_LABELS})
  if(WIN32)
    list(APPEND labels wine)
  else()
    list(APPEND labels host)
  endif()
  if(arg_FRESH_PREFIX)
    # One ctest entry per program: the whole group shares one fresh prefix.
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES
      ENVIRONMENT "VANTREL_FRESH_PREFIX=${arg_FRESH_PREFIX}"
      LABELS "${labels}" TIMEOUT ${arg_TIMEOUT})
    if(WIN32)
      set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED wine)
    endif()
  else()
    set(props LABELS "${labels}" TIMEOUT ${arg_TIMEOUT})
    if(WIN32)
      list(APPEND props FIXTURES_REQUIRED wine)
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
      PROPERTIES ${props})
  endif()
endfunction()

if(WIN32)
  # Ends the shared prefix's server and Xvfb after the last Wine test.
  add_test(NAME harness.wine-stop COMMAND ${VANTREL_HARNESS_DIR}/wine-stop.sh)
  set_tests_properties(harness.wine-stop PROPERTIES FIXTURES_CLEANUP wine LABELS wine)
endif()
