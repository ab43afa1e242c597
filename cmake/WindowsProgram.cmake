# add_gui_program(TARGET OUTPUT_NAME name DESCRIPTION text SOURCES ... [RESOURCES file.rc ...]
#                 [SYSTEM_FOLDER_IMPORTS_ONLY])
# builds a 32-bit Windows GUI program with an application manifest (common controls 6,
# requestedExecutionLevel highestAvailable) and a version resource, both generated here.
#
# SYSTEM_FOLDER_IMPORTS_ONLY: the program imports at start-up only kernel32 and msvcrt, which
# the loader always takes from the system folder; every other system DLL it links to is
# delay-loaded, at the first call of one of its functions. A setup or uninstall program runs
# from folders that others may write to, and the loader looks for a statically imported DLL,
# and for what that DLL imports in turn (shell32 → shcore, user32 → version, ...), beside
# the program before the program's first line can restrict the search. Loaded later, after
# winlib::RestrictDllSearch, they and their own imports come from the system folder only.
set(_windows_program_dir ${CMAKE_CURRENT_LIST_DIR})

# The system DLLs that the programs link to, besides kernel32 and msvcrt. The delay-import
# library of each has the name of the system's import library, in a folder that
# SYSTEM_FOLDER_IMPORTS_ONLY programs search first, so every "-luser32" of the link, the
# compiler driver's own included, binds late.
set(DELAY_LOADED_DLLS advapi32 comctl32 comdlg32 gdi32 ole32 shell32 user32)
set(_delay_import_dir ${CMAKE_BINARY_DIR}/delay-import)

function(_add_delay_import_libraries)
  if(TARGET delay_import_libraries)
    return()
  endif()
  set(outputs "")
  foreach(dll IN LISTS DELAY_LOADED_DLLS)
    find_library(_system_${dll} NAMES lib${dll}.a REQUIRED NO_CACHE)
    set(output ${_delay_import_dir}/lib${dll}.a)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DDLLTOOL=${CMAKE_DLLTOOL}
              -DOBJCOPY=${CMAKE_OBJCOPY} -DIMPORT_LIBRARY=${_system_${dll}} -DDLL=${dll}.dll
              -DOUTPUT=${output} -P ${_windows_program_dir}/DelayImportLibrary.cmake
      DEPENDS ${_system_${dll}} ${_windows_program_dir}/DelayImportLibrary.cmake
      COMMENT "Delay-import library for ${dll}.dll"
      VERBATIM)
    list(APPEND outputs ${output})
  endforeach()
  add_custom_target(delay_import_libraries DEPENDS ${outputs})
endfunction()

function(add_gui_program target)
  _add_windows_program(${target} WIN32 highestAvailable ${ARGN})
endfunction()

# add_console_program(TARGET OUTPUT_NAME name DESCRIPTION text SOURCES ...): the same for a
# console program, which runs as the user who starts it (asInvoker): it only reads.
function(add_console_program target)
  _add_windows_program(${target} "" asInvoker ${ARGN})
endfunction()

function(_add_windows_program target kind level)
  cmake_parse_arguments(arg "SYSTEM_FOLDER_IMPORTS_ONLY" "OUTPUT_NAME;DESCRIPTION"
                        "SOURCES;RESOURCES" ${ARGN})
  set(PROGRAM_NAME ${arg_OUTPUT_NAME})
  set(PROGRAM_DESCRIPTION ${arg_DESCRIPTION})
  set(PROGRAM_EXECUTION_LEVEL ${level})
  set(gen ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  configure_file(${_windows_program_dir}/program.manifest.in ${gen}/${PROGRAM_NAME}.manifest @ONLY)
  _configure_version_resource(${gen}/${PROGRAM_NAME}_version.rc ${PROGRAM_NAME} ${PROGRAM_NAME}.exe
                              VFT_APP "${PROGRAM_DESCRIPTION}")
  configure_file(${_windows_program_dir}/program.rc.in ${gen}/${PROGRAM_NAME}_program.rc @ONLY)
  add_executable(${target} ${kind} ${arg_SOURCES} ${arg_RESOURCES} ${gen}/${PROGRAM_NAME}_program.rc)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${PROGRAM_NAME})
  target_include_directories(${target} PRIVATE ${gen})
  if(arg_SYSTEM_FOLDER_IMPORTS_ONLY)
    _add_delay_import_libraries()
    add_dependencies(${target} delay_import_libraries)
    target_link_directories(${target} BEFORE PRIVATE ${_delay_import_dir})
    # Libraries found through -l are no inputs of the link that Ninja knows of.
    foreach(dll IN LISTS DELAY_LOADED_DLLS)
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${_delay_import_dir}/lib${dll}.a)
    endforeach()
  endif()
  strip_release_binary(${target})
endfunction()

function(_configure_version_resource output name file type description)
  set(VERSION_NAME ${name})
  set(VERSION_FILE_NAME ${file})
  set(VERSION_FILE_TYPE ${type})
  set(VERSION_DESCRIPTION ${description})
  configure_file(${_windows_program_dir}/version.rc.in ${output} @ONLY)
endfunction()

# add_dll_version_resource(TARGET FILE name.dll DESCRIPTION text): the version resource the
# programs carry, on a DLL of ours.
function(add_dll_version_resource target)
  cmake_parse_arguments(arg "" "FILE;DESCRIPTION" "" ${ARGN})
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources/${target}_version.rc)
  get_filename_component(name ${arg_FILE} NAME_WE)
  _configure_version_resource(${output} ${name} ${arg_FILE} VFT_DLL "${arg_DESCRIPTION}")
  target_sources(${target} PRIVATE ${output})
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
