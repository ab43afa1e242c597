# add_wine_gtest(NAME SOURCES a.cpp ... [LIBS lib ...] [LOCKS lock ...] [TIMEOUT s])
# builds a GoogleTest program for Windows and registers each of its tests with CTest; CTest
# runs them under Wine through CMAKE_CROSSCOMPILING_EMULATOR.
# LOCKS names shared things a test changes so that CTest never runs two such tests at once:
# "display" for tests that show windows, send keys or take screenshots, "shellfolders" for
# tests that point the Start-menu Programs value elsewhere. The two are one lock:
# a program that shows a window may take the focus from another test's window, and Wine
# rewrites the Shell Folders values whenever any program resolves a special folder, so a
# test of either kind must not run beside a test of the other.
# Labels: "wine" for the Windows tests, "wine-gui" for those that show windows (so
# `ctest -L wine` runs both, `ctest -L gui` only the latter), "host" for the native tests.
include(GoogleTest)

function(add_wine_gtest name)
  cmake_parse_arguments(arg "" "TIMEOUT" "SOURCES;LIBS;LOCKS" ${ARGN})
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 120)
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest_main)
  set(props TIMEOUT ${arg_TIMEOUT} LABELS wine)
  if("display" IN_LIST arg_LOCKS)
    set(props TIMEOUT ${arg_TIMEOUT} LABELS wine-gui)
  endif()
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
  gtest_discover_tests(${name}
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
