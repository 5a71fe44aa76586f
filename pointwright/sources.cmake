# pointwright's portable sources, relative to this folder: shared by the native build and
# the cross build of pointwright.exe, which add their own platform file and main.cpp.
set(POINTWRIGHT_SOURCES
  build.cpp
  files.cpp
  languages.cpp
  library.cpp
  package_reader.cpp
  package_writer.cpp
  text.cpp)
