# cmake -DOBJDUMP=... -DPROGRAM=... -DALLOWED="a.dll;b.dll" -P CheckImports.cmake
# Fails unless every DLL that PROGRAM imports is one of ALLOWED (compared without regard to
# case). Both programs run from folders that others may write to (a share, the install
# folder, the uninstaller's copy below the temporary folder), and a DLL a program imports is
# looked for beside it before its own code can restrict the search, unless the system always
# takes that DLL from its own folder; the rest is delay-loaded (cmake/WindowsProgram.cmake).
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
string(TOLOWER "${ALLOWED}" allowed)
set(found "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "DLL Name: " "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" dll)
  list(APPEND found ${dll})
  if(NOT dll IN_LIST allowed)
    message(FATAL_ERROR "${PROGRAM} imports ${dll}, which is not among ${ALLOWED}")
  endif()
endforeach()
if(NOT found)
  message(FATAL_ERROR "no imports found in ${PROGRAM}")
endif()
message(STATUS "imports: ${found}")
