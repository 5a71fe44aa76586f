# windres reports a duplicate resource only as a warning: any message fails the build here.
execute_process(
  COMMAND ${WINDRES} -c 65001 -I ${ROOT} -I ${ROOT}/resources -I ${ART_DIR}
          -i ${ROOT}/resources/fernhold.rc -O res -o ${OUT_DIR}/all.res
  RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_VARIABLE output)
if(NOT result EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "windres failed:\n${output}${errors}")
endif()
execute_process(COMMAND ${PACKRES} ${OUT_DIR}/all.res ${OUT_DIR}/packed.res RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "packres failed")
endif()
execute_process(
  COMMAND ${WINDRES} -i ${OUT_DIR}/packed.res -O coff -o ${OUT_DIR}/resources.o
  RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "windres failed:\n${errors}")
endif()
