# Builds the interface (ui/ → frontend/) when its inputs change and compiles the
# frontend/ tree into the executable. Sets KELDRAN_EMBEDDED_SOURCES.

set(KELDRAN_UI_DIR ${CMAKE_SOURCE_DIR}/ui)
set(KELDRAN_FRONTEND_DIR ${CMAKE_SOURCE_DIR}/frontend)
set(_embed_dir ${CMAKE_CURRENT_BINARY_DIR}/embedded)
file(MAKE_DIRECTORY ${_embed_dir})

# Everything in ui/ that can change the bundle, leaving out installed packages and
# test output. New top-level folders are picked up through the outer glob.
file(GLOB _ui_entries CONFIGURE_DEPENDS LIST_DIRECTORIES true ${KELDRAN_UI_DIR}/*)
set(_ui_inputs)
foreach(_entry IN LISTS _ui_entries)
  get_filename_component(_name ${_entry} NAME)
  if(_name MATCHES "^(node_modules|test-results|playwright-report|e2e|dist|coverage|\\..*)$")
    continue()
  endif()
  if(IS_DIRECTORY ${_entry})
    file(GLOB_RECURSE _files CONFIGURE_DEPENDS ${_entry}/*)
    list(APPEND _ui_inputs ${_files})
  else()
    list(APPEND _ui_inputs ${_entry})
  endif()
endforeach()

# frontend/index.html is the one output, so a missing frontend/ is rebuilt as well as a stale one.
add_custom_command(
  OUTPUT ${KELDRAN_FRONTEND_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -DUI_DIR=${KELDRAN_UI_DIR} -DFRONTEND_DIR=${KELDRAN_FRONTEND_DIR}
          -P ${CMAKE_CURRENT_LIST_DIR}/BuildFrontend.cmake
  DEPENDS ${_ui_inputs} ${CMAKE_CURRENT_LIST_DIR}/BuildFrontend.cmake
  COMMENT "Building the interface (ui/ → frontend/)"
  VERBATIM)

add_custom_command(
  OUTPUT ${_embed_dir}/embedded_frontend.cpp
  COMMAND ${CMAKE_COMMAND} -DFRONTEND_DIR=${KELDRAN_FRONTEND_DIR}
          -DOUTPUT=${_embed_dir}/embedded_frontend.cpp -P ${CMAKE_CURRENT_LIST_DIR}/GenerateEmbeddedTree.cmake
  DEPENDS ${KELDRAN_FRONTEND_DIR}/index.html
          ${CMAKE_CURRENT_LIST_DIR}/GenerateEmbeddedTree.cmake
  COMMENT "Embedding frontend/"
  VERBATIM)

set(KELDRAN_EMBEDDED_SOURCES ${_embed_dir}/embedded_frontend.cpp)
