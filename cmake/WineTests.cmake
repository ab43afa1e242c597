# add_wine_gtest(NAME SOURCES a.cpp ... [LIBS lib ...] [LOCKS lock ...] [TIMEOUT s] [EXCLUDE pattern])
# builds a GoogleTest program for Windows and registers each of its tests with CTest; CTest
# runs them under Wine through CMAKE_CROSSCOMPILING_EMULATOR. A failure that the window driver
# reports fails the test that caused it.
# LOCKS names shared things a test changes so that CTest never runs two such tests at once:
# "display" for tests that show windows, send keys or take screenshots, "shellfolders" for
# tests that point the Start-menu Programs value elsewhere. The two are one lock:
# a program that shows a window may take the focus from another test's window, and Wine
# rewrites the Shell Folders values whenever any program resolves a special folder, so a
# test of either kind must not run beside a test of the other.
# EXCLUDE: a --gtest_filter pattern of tests that are not registered one by one (a test that
# CTest runs in an entry of its own, with an environment of its own).
# Labels: "wine" for the Windows tests, "wine-gui" for those that show windows (so
# `ctest -L wine` runs both, `ctest -L gui` only the latter), "host" for the native tests.
include(GoogleTest)

function(add_wine_gtest name)
  cmake_parse_arguments(arg "" "TIMEOUT;EXCLUDE" "SOURCES;LIBS;LOCKS" ${ARGN})
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 120)
  endif()
  add_executable(${name} ${arg_SOURCES})
  # driver_gtest_failures (tests/driver) turns what the window driver reports into failures of
  # the running test.
  target_link_libraries(${name} PRIVATE ${arg_LIBS} driver_gtest_failures GTest::gtest_main)
  set(label wine)
  if("display" IN_LIST arg_LOCKS)
    set(label wine-gui)
  endif()
  set(props TIMEOUT ${arg_TIMEOUT} LABELS ${label})
  if(arg_LOCKS)
    # Every test that names a lock holds the same one, "desktop". A list of two locks cannot be
    # given here: gtest_discover_tests flattens its PROPERTIES into one list of name/value pairs,
    # so a second lock name would be read as a property name of its own.
    foreach(lock IN LISTS arg_LOCKS)
      if(NOT lock MATCHES "^(display|shellfolders)$")
        message(FATAL_ERROR "add_wine_gtest(${name}): unknown lock '${lock}'")
      endif()
    endforeach()
    list(APPEND props RESOURCE_LOCK desktop)
  endif()
  set(filter)
  if(arg_EXCLUDE)
    set(filter TEST_FILTER "-${arg_EXCLUDE}")
  endif()
  gtest_discover_tests(${name}
    ${filter}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
    PROPERTIES ${props})
endfunction()

# add_host_gtest(NAME SOURCES a.cpp ... [LIBS lib ...]) for the native build.
function(add_host_gtest name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS host)
endfunction()
