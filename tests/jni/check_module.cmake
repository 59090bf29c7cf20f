# Fails unless LIBRARY has the shape Android asks of a native library: its dynamic symbol table
# defines exactly the host's entry points, every PT_LOAD segment is aligned to 16 KB, and it has
# neither a run path nor text relocations.
set(expected
    JNI_OnLoad
    Java_com_sdk_kestro_KestroRewardedAdmob_KestroOnRewardADLoaded
    Java_com_sdk_kestro_KestroRewardedAdmob_KestroOnRewardAdFailedToLoad
    Java_com_sdk_kestro_KestroRewardedAdmob_KestroOnUserEarnedReward
    _ZN8florimbo10nativeMainERKNS_12StartOptionsE)

function(readelf out)
  execute_process(COMMAND ${READELF} -W ${ARGN} ${LIBRARY} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "readelf ${ARGN} failed on ${LIBRARY}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(failures)

# Exported: bound GLOBAL or WEAK (some linkers list LOCAL section symbols too) and defined, a section
# index (Ndx) other than UND; the name has its version cut off.
readelf(syms --dyn-syms)
string(REPLACE "\n" ";" lines "${syms}")
set(defined)
foreach(line IN LISTS lines)
  if(line MATCHES "^ *[0-9]+: [0-9a-f]+ +[0-9]+ +[A-Z_]+ +([A-Z_]+) +[A-Z_]+ +([A-Z0-9_]+) +([^ @]+)")
    if(NOT CMAKE_MATCH_1 STREQUAL "LOCAL" AND NOT CMAKE_MATCH_2 STREQUAL "UND")
      list(APPEND defined ${CMAKE_MATCH_3})
    endif()
  endif()
endforeach()
list(SORT defined)
set(want ${expected})
list(SORT want)
if(NOT defined STREQUAL want)
  set(extra ${defined})
  list(REMOVE_ITEM extra ${want})
  set(missing ${want})
  list(REMOVE_ITEM missing ${defined})
  list(LENGTH extra n)
  list(SUBLIST extra 0 10 some)
  list(APPEND failures "exports ${n} symbols it should keep inside (first: ${some}); lacks: ${missing}")
endif()

# Program headers: the Align column of each LOAD line.
readelf(headers --program-headers)
string(REPLACE "\n" ";" lines "${headers}")
set(loads 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^ *LOAD .* (0x[0-9a-f]+)$")
    math(EXPR loads "${loads} + 1")
    math(EXPR align "${CMAKE_MATCH_1}")
    if(align LESS 16384)
      list(APPEND failures "a loadable segment is aligned to ${align} bytes, not 16384")
    endif()
  endif()
endforeach()
if(loads EQUAL 0)
  list(APPEND failures "no loadable segment found")
endif()

readelf(dynamic --dynamic)
foreach(tag RPATH RUNPATH TEXTREL)
  if(dynamic MATCHES "\\(${tag}\\)")
    list(APPEND failures "has ${tag}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${LIBRARY}:\n  ${text}")
endif()
message(STATUS "${LIBRARY}: exports ${defined}; ${loads} loadable segments on 16 KB")
