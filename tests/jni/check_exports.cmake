# Fails unless the game library exports JNI_OnLoad and the three reward callbacks.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
foreach(sym
    JNI_OnLoad
    Java_com_sdk_kestro_KestroRewardedAdmob_KestroOnRewardADLoaded
    Java_com_sdk_kestro_KestroRewardedAdmob_KestroOnRewardAdFailedToLoad
    Java_com_sdk_kestro_KestroRewardedAdmob_KestroOnUserEarnedReward)
  if(NOT symbols MATCHES " T ${sym}\n")
    message(FATAL_ERROR "${LIBRARY} does not export ${sym}")
  endif()
  message(STATUS "exported: ${sym}")
endforeach()
