# How the suite's targets are declared.

# A folder's headers are included as "folder/name.h". They are reachable only from targets that
# link one of the folder's libraries: each folder is linked into an include directory of its own,
# which its libraries hand on to whoever links them.
function(qx_headers target folder)
  set(root ${PROJECT_BINARY_DIR}/include/${folder})
  if(NOT EXISTS ${root}/${folder})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# A static library whose sources and headers live in `folder` (the current folder when not
# given). It uses LIBS for itself: whoever links it reaches none of their headers. PUBLIC names
# those its own headers include, which whoever links it reaches too.
function(qx_library name)
  cmake_parse_arguments(L "" "FOLDER" "SOURCES;LIBS;PUBLIC" ${ARGN})
  if(NOT L_FOLDER)
    file(RELATIVE_PATH L_FOLDER ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  add_library(${name} STATIC ${L_SOURCES})
  # Its files are compiled a few to a file (CMake's unity build), so that each compile reads the
  # standard headers once for all of them: names in their anonymous namespaces must differ.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON)
  target_link_libraries(${name} PUBLIC ${L_PUBLIC} PRIVATE ${L_LIBS})
  qx_headers(${name} ${L_FOLDER})
endfunction()

# One of the six programs (listed in QX_PROGRAMS), in the folder of its name: everything but
# main.cpp goes into NAME_lib, which the in-process tests link; main.cpp runs it on the PC.
function(qx_program name)
  if(NOT name IN_LIST QX_PROGRAMS)
    message(FATAL_ERROR "qx_program(${name}): add ${name} to QX_PROGRAMS in the top CMakeLists.txt")
  endif()
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  list(TRANSFORM P_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/${name}/)
  qx_library(${name}_lib FOLDER ${name} SOURCES ${P_SOURCES} PUBLIC ${P_LIBS})
  add_executable(${name} ${PROJECT_SOURCE_DIR}/${name}/main.cpp)
  target_link_libraries(${name} PRIVATE ${name}_lib qxpc)
  install(TARGETS ${name})
endfunction()

# Files that build a command line with CLI11 are compiled with -Og in the default build. CLI11's
# inline code is most of their compile, which -O2 doubles, and they run once a process, for
# microseconds. -Og keeps what the hardening needs of the optimiser (_FORTIFY_SOURCE). The fuzz
# build keeps -O2: there qxctl's command line runs once an input, as often as it can.
function(qx_cli11_sources)
  if(NOT QX_FUZZ)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS $<$<CONFIG:RelWithDebInfo>:-Og>)
  endif()
endfunction()
