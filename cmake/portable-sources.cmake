# The portable core, relative to the repository root: the same files are built natively and
# into the stub.
set(FERNHOLD_PORTABLE_SOURCES
  core/reader.cpp
  core/language.cpp
  core/steps.cpp
  package/loader.cpp
  package/stream.cpp
  package/names.cpp
  package/text_filter.cpp
  cursors/decoders.cpp
  cursors/animated.cpp
  cursors/animation.cpp
  cursors/composite.cpp
  cursors/png.cpp
  cursors/picture_cache.cpp
  install/copy_plan.cpp
  cursors/pick.cpp
  pages/web_address.cpp
  pages/colours.cpp
)
