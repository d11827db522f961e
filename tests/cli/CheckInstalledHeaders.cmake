# Checks the headers the install step put under PREFIX: none of the libraries' internals
# (*_p.h), none that pulls a database client's header into the application, and each one
# compiles on its own against the installed tree (the project in headers/).
set(root ${PREFIX}/include/brevix)
file(GLOB_RECURSE installed RELATIVE ${root} ${root}/*)
if(NOT installed)
  message(FATAL_ERROR "no headers installed under ${root}")
endif()
set(faults "")
foreach(header ${installed})
  if(header MATCHES "_p\\.h$")
    string(APPEND faults "  internal header installed: ${header}\n")
  endif()
  file(STRINGS ${root}/${header} client_includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](sqlite3|libpq-fe)\\.h[>\"]")
  if(client_includes)
    string(APPEND faults "  ${header} includes a database client's header: ${client_includes}\n")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "installed headers:\n${faults}")
endif()

file(REMOVE_RECURSE ${BINARY})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY}
    -DCMAKE_PREFIX_PATH=${PREFIX}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DCMAKE_CXX_COMPILER=${COMPILER}
    -DBREVIX_INCLUDE_ROOT=${root}
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --parallel 2 COMMAND_ERROR_IS_FATAL ANY)
