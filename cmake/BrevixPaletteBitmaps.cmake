# brevix_palette_bitmaps(<target> <drawing>...)
#
# Turns each drawing (tools/brevix-bitmap describes the text form) into a 16-colour bitmap
# and carries it in <target>'s resource table as a BITMAP resource named after the file's
# stem in capitals: palette/TBrevix.txt becomes TBREVIX, the palette bitmap of TBrevix.
# Call it in the directory that defines <target>.
include_guard(GLOBAL)

function(brevix_palette_bitmaps target)
  set(items BITMAP)
  foreach(drawing IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH drawing BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" OUTPUT_VARIABLE source)
    cmake_path(GET source STEM stem)
    string(TOUPPER "${stem}" name)
    set(bitmap "${CMAKE_CURRENT_BINARY_DIR}/${target}_palette/${name}.dib")
    add_custom_command(
      OUTPUT "${bitmap}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/${target}_palette"
      COMMAND brevix-bitmap "${source}" "${bitmap}"
      DEPENDS brevix-bitmap "${source}"
      COMMENT "Drawing the palette bitmap ${name} of ${target}"
      VERBATIM)
    list(APPEND items "${name}=${bitmap}")
  endforeach()
  brevix_add_resources(${target} ${items})
endfunction()
