# add_gui_program(TARGET OUTPUT_NAME name DESCRIPTION text SOURCES ... [RESOURCES file.rc ...])
# builds a 32-bit Windows GUI program with an application manifest (common controls 6,
# requestedExecutionLevel highestAvailable) and a version resource, both generated here.
set(_windows_program_dir ${CMAKE_CURRENT_LIST_DIR})

function(add_gui_program target)
  cmake_parse_arguments(arg "" "OUTPUT_NAME;DESCRIPTION" "SOURCES;RESOURCES" ${ARGN})
  set(PROGRAM_NAME ${arg_OUTPUT_NAME})
  set(PROGRAM_DESCRIPTION ${arg_DESCRIPTION})
  set(gen ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  configure_file(${_windows_program_dir}/program.manifest.in ${gen}/${PROGRAM_NAME}.manifest @ONLY)
  configure_file(${_windows_program_dir}/program.rc.in ${gen}/${PROGRAM_NAME}_program.rc @ONLY)
  add_executable(${target} WIN32 ${arg_SOURCES} ${arg_RESOURCES} ${gen}/${PROGRAM_NAME}_program.rc)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${PROGRAM_NAME})
  target_include_directories(${target} PRIVATE ${gen})
  strip_release_binary(${target})
endfunction()

# strip_release_binary(TARGET): in a Release build the shipped file loses its symbols after the
# link; they are kept beside it in <file>.debug, which the stripped file names through a
# .gnu_debuglink section, so a debugger finds them.
function(strip_release_binary target)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug
            $<TARGET_FILE:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    VERBATIM)
endfunction()
