# Prints the stub's size and fails (removing it) when it is over the limit.
file(SIZE ${FILE} size)
math(EXPR room "${LIMIT} - ${size}")
if(size GREATER LIMIT)
  file(REMOVE ${FILE})
  math(EXPR over "${size} - ${LIMIT}")
  message(FATAL_ERROR "stub is ${size} bytes, over the limit of ${LIMIT} by ${over}: the package offset is fixed, so it must shrink")
endif()
message(STATUS "stub size: ${size} bytes of ${LIMIT} (${room} to spare)")
