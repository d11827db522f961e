# brevix_feature(<option> <description> PACKAGES <package>...)
#
# An option that is on by default and needs packages. Left to its default, it turns off
# with a one-line notice when a package is missing; set on the command line, the packages
# are required. Each package is a find_package argument list ("Qt6 COMPONENTS Widgets").
include_guard(GLOBAL)

function(brevix_feature option description)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "PACKAGES")
  # Whether the caller chose it: a value in the cache that this function did not put there.
  set(required OFF)
  if(DEFINED CACHE{${option}} AND NOT DEFINED CACHE{${option}_BY_DEFAULT})
    set(required ${${option}})
  endif()
  if(NOT DEFINED CACHE{${option}})
    set(${option}_BY_DEFAULT ON CACHE INTERNAL "${option} was not given by the caller")
  endif()
  option(${option} "Build ${description}" ON)
  if(NOT ${option})
    return()
  endif()
  foreach(package IN LISTS arg_PACKAGES)
    separate_arguments(find_arguments UNIX_COMMAND "${package}")
    if(required)
      find_package(${find_arguments} REQUIRED)
    else()
      find_package(${find_arguments} QUIET)
      list(GET find_arguments 0 name)
      if(NOT ${name}_FOUND)
        message(NOTICE "${option} is off: ${name} was not found (install it, or pass -D${option}=OFF to silence this)")
        # Only for this configuration: once the package is installed it is on again.
        set(${option} OFF PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
endfunction()
