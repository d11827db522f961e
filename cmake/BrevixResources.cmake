# brevix_add_resources(<target> <TYPE> <name>=<file>... [<TYPE> <name>=<file>...])
#
# Builds the named files into <target> (a program or a shared library) as its resource
# table, where TResourceStream and TBrevix::LoadCompressedResource find them. Compressed
# data for TBrevix goes in under the type TBREVIX. A relative file is taken from the current
# source directory; a file written by a custom command of the same directory is rebuilt first.
# The function may be called more than once for one target.
#
# Needs the resource compiler as the target Brevix::brevix-rc (defined by the Brevix build
# tree and by its installed package).
include_guard(GLOBAL)

function(brevix_add_resources target)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "brevix_add_resources: ${target} is not a target")
  endif()
  get_property(kind TARGET ${target} PROPERTY TYPE)
  if(NOT kind MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
    # In a static library nothing would pull the table into the module that links it.
    message(FATAL_ERROR "brevix_add_resources: ${target} must be a program or a shared library")
  endif()
  if(NOT TARGET Brevix::brevix-rc)
    message(FATAL_ERROR "brevix_add_resources: the resource compiler Brevix::brevix-rc is not known here")
  endif()
  if(ARGC LESS 3)
    message(FATAL_ERROR "brevix_add_resources: give a type and at least one name=file")
  endif()

  set(items "")
  set(files "")
  set(type "")
  foreach(item IN LISTS ARGN)
    if(item MATCHES "^([^=]+)=(.+)$")
      if(type STREQUAL "")
        message(FATAL_ERROR "brevix_add_resources: ${item} comes before any type")
      endif()
      set(name "${CMAKE_MATCH_1}")
      cmake_path(ABSOLUTE_PATH CMAKE_MATCH_2 BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" OUTPUT_VARIABLE file)
      list(APPEND items "${name}=${file}")
      list(APPEND files "${file}")
    else()
      set(type "${item}")
      list(APPEND items "${type}")
    endif()
  endforeach()
  set_property(TARGET ${target} APPEND PROPERTY BREVIX_RESOURCE_ITEMS ${items})
  set_property(TARGET ${target} APPEND PROPERTY BREVIX_RESOURCE_FILES ${files})

  # One table per module: later calls only add items to the list the first call set up.
  get_property(ready TARGET ${target} PROPERTY BREVIX_RESOURCE_TABLE)
  if(ready)
    return()
  endif()
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources")
  set_property(TARGET ${target} PROPERTY BREVIX_RESOURCE_TABLE "${base}.cpp")
  file(GENERATE OUTPUT "${base}.list"
       CONTENT "$<JOIN:$<TARGET_PROPERTY:${target},BREVIX_RESOURCE_ITEMS>,\n>\n")
  add_custom_command(
    OUTPUT "${base}.cpp"
    COMMAND Brevix::brevix-rc "${base}.cpp" "@${base}.list"
    DEPENDS Brevix::brevix-rc "${base}.list" "$<TARGET_PROPERTY:${target},BREVIX_RESOURCE_FILES>"
    COMMENT "Writing the resource table of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${base}.cpp")
  # A program exports nothing unless asked; the table must be seen by the dynamic loader.
  if(kind STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE "LINKER:--export-dynamic-symbol=brevix_resource_table")
  endif()
endfunction()
