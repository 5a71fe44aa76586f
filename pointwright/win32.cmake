# pointwright.exe, the authoring tool for authors on Windows. Included by the cross build,
# which provides FERNHOLD_ROOT, FERNHOLD_PORTABLE_SOURCES and the source folders of
# libdeflate and zopfli, and builds the stub first. The
# package is read back with the same portable core the stub uses, with the portable display
# layer: pointwright.exe only needs to know whether an image decodes, never to draw it, so
# its preview command only says that the native build has one.
include_guard(GLOBAL)

include(${FERNHOLD_ROOT}/pointwright/sources.cmake)
list(TRANSFORM POINTWRIGHT_SOURCES PREPEND ${FERNHOLD_ROOT}/pointwright/
     OUTPUT_VARIABLE POINTWRIGHT_EXE_SOURCES)
list(TRANSFORM FERNHOLD_PORTABLE_SOURCES PREPEND ${FERNHOLD_ROOT}/
     OUTPUT_VARIABLE POINTWRIGHT_CORE_SOURCES)

# The packers, built from the Debian source packages of the versions the native pointwright
# links (tools/setup.sh fetches them), so that both make the same bytes. Optimised as Debian
# builds them; zopfli weighs its choices in doubles, which on x86 must be SSE2 doubles, as on
# x86-64: the x87 unit's wider intermediates would tip some of them the other way.
file(GLOB POINTWRIGHT_LIBDEFLATE_SOURCES ${LIBDEFLATE_SOURCE_DIR}/lib/*.c
     ${LIBDEFLATE_SOURCE_DIR}/lib/x86/*.c)
add_library(pointwright_libdeflate STATIC ${POINTWRIGHT_LIBDEFLATE_SOURCES})
target_include_directories(pointwright_libdeflate SYSTEM PUBLIC ${LIBDEFLATE_SOURCE_DIR})
target_compile_options(pointwright_libdeflate PRIVATE -O2 -w)
file(GLOB POINTWRIGHT_ZOPFLI_SOURCES ${ZOPFLI_SOURCE_DIR}/src/zopfli/*.c)
list(FILTER POINTWRIGHT_ZOPFLI_SOURCES EXCLUDE REGEX "zopfli_bin\\.c$")
add_library(pointwright_zopfli STATIC ${POINTWRIGHT_ZOPFLI_SOURCES})
target_include_directories(pointwright_zopfli SYSTEM PUBLIC ${ZOPFLI_SOURCE_DIR}/src)
target_compile_options(pointwright_zopfli PRIVATE -O2 -w -msse2 -mfpmath=sse)

# The stub just linked, as bytes inside the program.
set(POINTWRIGHT_EMBEDDED ${CMAKE_BINARY_DIR}/pointwright/embedded_stub.cpp)
add_custom_command(
  OUTPUT ${POINTWRIGHT_EMBEDDED}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${STUB_FILE} -DOUTPUT=${POINTWRIGHT_EMBEDDED}
          -P ${FERNHOLD_ROOT}/cmake/embed-stub.cmake
  DEPENDS stub ${STUB_FILE} ${FERNHOLD_ROOT}/cmake/embed-stub.cmake
  COMMENT "Embedding the installer stub in pointwright.exe")

add_executable(pointwright
  ${POINTWRIGHT_EXE_SOURCES}
  ${FERNHOLD_ROOT}/pointwright/main.cpp
  ${FERNHOLD_ROOT}/pointwright/platform_win32.cpp
  ${FERNHOLD_ROOT}/pointwright/preview_unavailable.cpp
  ${POINTWRIGHT_EMBEDDED}
  ${POINTWRIGHT_CORE_SOURCES}
  ${FERNHOLD_ROOT}/cursors/display_native.cpp)
set_target_properties(pointwright PROPERTIES OUTPUT_NAME pointwright)
target_include_directories(pointwright PRIVATE ${FERNHOLD_ROOT})
target_compile_definitions(pointwright PRIVATE POINTWRIGHT_VERSION="${POINTWRIGHT_VERSION}")
# One file to hand to an author: no MinGW runtime DLLs beside it.
target_link_options(pointwright PRIVATE -static -static-libgcc -static-libstdc++)
target_link_libraries(pointwright PRIVATE pointwright_libdeflate pointwright_zopfli
  /usr/i686-w64-mingw32/lib/libz.a shell32)
