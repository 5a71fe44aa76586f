# Prints the stub's size and fails (removing it) when it is over the limit.
file(SIZE ${FILE} size)
math(EXPR room "${LIMIT} - ${size}")
if(size GREATER LIMIT)
  file(REMOVE ${FILE})
  math(EXPR over "${size} - ${LIMIT}")
  message(FATAL_ERROR "stub is ${size} bytes, over the limit of ${LIMIT} by ${over}: the package offset is fixed, so it must shrink")
endif()
message(STATUS "stub size: ${size} bytes of ${LIMIT} (${room} to spare)")

# What the cursor pictures cost, from the linker map: the code and data each object brings
# to the file (sections the linker dropped have address 0, and zeroed data takes no file
# room: neither counts).
if(DEFINED MAP AND EXISTS "${MAP}")
  file(STRINGS "${MAP}" lines REGEX "0x[0-9a-f]+ +0x[0-9a-f]+ +[^ ]+\\.obj\\)?$")
  set(report "")
  foreach(piece "png.cpp:PNG decoder (cursors/png.cpp)"
                "composite.cpp:pictures at the drawn size (bitmap and PNG rows, smooth reduction)"
                "picture_cache.cpp:display bitmaps of the cells in view"
                "inflate.c|inffast.c|inftrees.c|adler32.c|zutil.c:zlib inflate, shared with the package")
    string(REGEX REPLACE ":.*" "" objects "${piece}")
    string(REGEX REPLACE "^[^:]*:" "" what "${piece}")
    string(REPLACE "." "\\." objects "${objects}")
    set(bytes 0)
    foreach(line IN LISTS lines)
      if(line MATCHES "^ (\\.bss|COMMON) ")
        continue()
      endif()
      if(line MATCHES "0x([0-9a-f]+) +0x([0-9a-f]+) +[^ ]*/?(${objects})\\.obj\\)?$")
        set(size "${CMAKE_MATCH_2}")
        if(NOT CMAKE_MATCH_1 MATCHES "^0+$")
          math(EXPR bytes "${bytes} + 0x${size}")
        endif()
      endif()
    endforeach()
    string(APPEND report "\n  ${bytes} bytes: ${what}")
  endforeach()
  message(STATUS "stub pieces (from the linker map):${report}")
endif()
