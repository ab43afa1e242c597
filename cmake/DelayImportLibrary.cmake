# cmake -DNM=... -DDLLTOOL=... -DOBJCOPY=... -DIMPORT_LIBRARY=libuser32.a -DDLL=user32.dll
#       -DOUTPUT=dir/libuser32.a -P DelayImportLibrary.cmake
# Makes a delay-import library with the functions of the system's import library: each
# function is bound at its first call through __delayLoadHelper2, which loads the DLL with
# LoadLibraryA, and so with the search that the program has restricted by then.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${NM} ${IMPORT_LIBRARY} OUTPUT_VARIABLE symbols
                RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} ${IMPORT_LIBRARY} failed")
endif()

# A function has both its jump stub "_Name@n" (T) and its address slot "__imp__Name@n" (I);
# data exports have only the slot, and a delayed slot would hold the stub, not the data, so
# they stay out: a use of one fails to link instead of reading the wrong thing.
string(REGEX MATCHALL "[0-9a-f]+ I __imp__[^\r\n]+" slots "${symbols}")
string(REGEX MATCHALL "[0-9a-f]+ T _[^\r\n]+" stubs "${symbols}")
list(TRANSFORM stubs REPLACE "^[0-9a-f]+ T _" "")
set(functions "")
foreach(slot IN LISTS slots)
  string(REGEX REPLACE "^[0-9a-f]+ I __imp__" "" name "${slot}")
  if(name IN_LIST stubs)
    list(APPEND functions "${name}")
  endif()
endforeach()
list(REMOVE_DUPLICATES functions)
if(NOT functions)
  message(FATAL_ERROR "no functions in ${IMPORT_LIBRARY}")
endif()

get_filename_component(dir ${OUTPUT} DIRECTORY)
get_filename_component(base ${OUTPUT} NAME_WE)
set(def ${dir}/${base}.def)
set(local ${dir}/${base}.stubs)
list(JOIN functions "\n" lines)
file(WRITE ${def} "LIBRARY ${DLL}\nEXPORTS\n${lines}\n")
list(TRANSFORM functions PREPEND "_")
list(JOIN functions "\n" lines)
file(WRITE ${local} "${lines}\n")

# -k: the decorated names ("MessageBoxA@16") are what the code links to, the plain names
# what the DLL exports.
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${DLLTOOL} -k -d ${def} -D ${DLL} -y ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${DLLTOOL} failed for ${DLL}")
endif()
# GNU ld drops the code section of an import-library member whose stub symbol nobody calls
# directly, as code that goes through __imp_ never does. In a delay-import member that
# section also holds the code the slot first points to, so the slot would point nowhere.
# Local stub symbols keep the sections in the link.
execute_process(COMMAND ${OBJCOPY} --localize-symbols=${local} ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJCOPY} failed for ${OUTPUT}")
endif()
