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
  stub.cpp
  text.cpp
  zlib9.cpp
  zlib_stream.cpp)
# Packing with libdeflate and zopfli: native only (Debian has them for the native build
# alone); pointwright.exe packs with zlib.
set(POINTWRIGHT_PACKER_SOURCES packers_native.cpp)
set(POINTWRIGHT_VERSION 1.0.0)
