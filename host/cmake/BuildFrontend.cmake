# cmake -DUI_DIR=… -DFRONTEND_DIR=… -P BuildFrontend.cmake
# Builds the interface; index.html is touched last so it marks a complete build.
find_program(NPM npm)
if(NOT NPM)
  message(FATAL_ERROR "npm was not found: the interface in ${UI_DIR} must be built into "
                      "${FRONTEND_DIR} before it can be embedded (cd ui && npm ci && npm run build)")
endif()

if(NOT EXISTS ${UI_DIR}/node_modules)
  execute_process(COMMAND ${NPM} ci WORKING_DIRECTORY ${UI_DIR} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "npm ci in ${UI_DIR} failed (${result}); the interface cannot be embedded")
  endif()
endif()

execute_process(COMMAND ${NPM} run build WORKING_DIRECTORY ${UI_DIR} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "npm run build in ${UI_DIR} failed (${result}); the interface cannot be embedded")
endif()
if(NOT EXISTS ${FRONTEND_DIR}/index.html)
  message(FATAL_ERROR "the interface build left no ${FRONTEND_DIR}/index.html")
endif()
file(TOUCH ${FRONTEND_DIR}/index.html)
