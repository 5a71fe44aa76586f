# The programs that drive the installer under Wine (part of the win32 cross build).
# Linked statically, so that the prefix needs no mingw runtime DLLs.

set(WINE_TESTS_DIR ${FERNHOLD_ROOT}/tests/wine)

add_library(wine_driver STATIC ${WINE_TESTS_DIR}/driver/driver.cpp
  ${WINE_TESTS_DIR}/driver/pages.cpp
  ${WINE_TESTS_DIR}/driver/welcome.cpp
  ${WINE_TESTS_DIR}/driver/tour.cpp
  ${WINE_TESTS_DIR}/driver/fit.cpp
  ${WINE_TESTS_DIR}/driver/contrast.cpp)
target_include_directories(wine_driver PUBLIC ${WINE_TESTS_DIR}/driver)
target_compile_definitions(wine_driver PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN)
target_compile_features(wine_driver PUBLIC cxx_std_17)
target_link_libraries(wine_driver PUBLIC user32 gdi32 shell32 kernel32 oleacc ole32 oleaut32 uuid)

add_executable(fernhold-driver ${WINE_TESTS_DIR}/driver/main.cpp)
target_link_libraries(fernhold-driver PRIVATE wine_driver)
target_link_options(fernhold-driver PRIVATE -static -static-libgcc -static-libstdc++)

# Reads back the display bitmaps that the installer's cursor previews are drawn from and
# compares them with the portable composite: the stub's own cursor sources, built again here.
add_executable(display-check ${WINE_TESTS_DIR}/display/display_check.cpp
  ${FERNHOLD_ROOT}/core/reader.cpp
  ${FERNHOLD_ROOT}/cursors/composite.cpp
  ${FERNHOLD_ROOT}/cursors/png.cpp
  ${FERNHOLD_ROOT}/cursors/display_win32.cpp)
target_include_directories(display-check PRIVATE ${FERNHOLD_ROOT})
target_link_libraries(display-check PRIVATE stubzlib gdi32 user32)
target_link_options(display-check PRIVATE -static -static-libgcc -static-libstdc++)

# The installer's folder and name operations on a real drive: the stub's own install sources,
# built again here.
add_executable(files-check ${WINE_TESTS_DIR}/files/files_check.cpp
  ${FERNHOLD_ROOT}/install/unique_name.cpp
  ${FERNHOLD_ROOT}/install/folders_win32.cpp
  ${FERNHOLD_ROOT}/package/names.cpp)
target_include_directories(files-check PRIVATE ${FERNHOLD_ROOT})
target_link_options(files-check PRIVATE -static -static-libgcc -static-libstdc++)

# The installer's file creation against a name taken between its probe and the creation: the
# stub's own source, with a FileExists of the test's making.
add_executable(race-check ${WINE_TESTS_DIR}/files/race_check.cpp
  ${FERNHOLD_ROOT}/install/fresh_file_win32.cpp
  ${FERNHOLD_ROOT}/install/unique_name.cpp
  ${FERNHOLD_ROOT}/package/names.cpp)
target_include_directories(race-check PRIVATE ${FERNHOLD_ROOT})
target_link_options(race-check PRIVATE -static -static-libgcc -static-libstdc++)

# A cursor file whose close fails: the stub's own sources, with this program's import of
# CloseHandle pointed at one that reports a write error.
add_executable(close-check ${WINE_TESTS_DIR}/files/close_check.cpp
  ${FERNHOLD_ROOT}/install/fresh_file_win32.cpp
  ${FERNHOLD_ROOT}/install/folders_win32.cpp
  ${FERNHOLD_ROOT}/install/unique_name.cpp
  ${FERNHOLD_ROOT}/package/names.cpp)
target_include_directories(close-check PRIVATE ${FERNHOLD_ROOT})
target_link_options(close-check PRIVATE -static -static-libgcc -static-libstdc++)

# Measures the texts of the installer's controls from inside the installer, where their fonts
# are (see fit_probe.cpp); loaded there through the driver's hook.
add_library(fit-probe SHARED ${WINE_TESTS_DIR}/fit/fit_probe.cpp)
set_target_properties(fit-probe PROPERTIES PREFIX "")
target_compile_definitions(fit-probe PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN)
target_compile_features(fit-probe PRIVATE cxx_std_17)
target_link_libraries(fit-probe PRIVATE user32 gdi32)
target_link_options(fit-probe PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--kill-at)

# Stands in for a system DLL planted beside the installer: writes a file when it is loaded.
add_library(marker-dll SHARED ${WINE_TESTS_DIR}/dll/marker_dll.cpp)
set_target_properties(marker-dll PROPERTIES PREFIX "" OUTPUT_NAME marker)
target_compile_definitions(marker-dll PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN)
target_compile_options(marker-dll PRIVATE -fno-exceptions -fno-asynchronous-unwind-tables)
target_link_options(marker-dll PRIVATE -nostdlib -Wl,-e,_MarkerMain@12 -Wl,--kill-at)
target_link_libraries(marker-dll PRIVATE kernel32)
