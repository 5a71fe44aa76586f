# Prints what each piece of the stub costs (tools/stubsize), from the line table of the stub's
# twin that keeps its debugging information.
execute_process(COMMAND ${OBJDUMP} -w --dwarf=decodedline ${SYMBOLS}
                OUTPUT_FILE ${SYMBOLS}.lines RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "objdump cannot read ${SYMBOLS}")
endif()
execute_process(COMMAND ${STUBSIZE} ${STUB} ${SYMBOLS}.lines
                RESULT_VARIABLE result OUTPUT_VARIABLE report)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "stubsize failed")
endif()
string(STRIP "${report}" report)
message(STATUS "${report}")
