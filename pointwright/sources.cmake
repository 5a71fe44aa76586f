# pointwright's portable sources, relative to this folder: shared by the native build and
# the cross build of pointwright.exe, which add their own platform file and main.cpp.
set(POINTWRIGHT_SOURCES
  build.cpp
  command_line.cpp
  encodings.cpp
  extract.cpp
  files.cpp
  init.cpp
  inputs.cpp
  languages.cpp
  library.cpp
  package_reader.cpp
  package_writer.cpp
  packers.cpp
  parallel.cpp
  png_data.cpp
  store_rule.cpp
  stub.cpp
  text.cpp
  zlib_stream.cpp)
set(POINTWRIGHT_VERSION 1.0.0)
