# The sanitizer and fuzz builds carry their own leak suppressions: the
# contents of tools/sanitizers/lsan.supp become the answer of
# __lsan_default_suppressions, compiled into every program of the build, so
# that a program exits 0 under the leak checker wherever it is started,
# with no LSAN_OPTIONS set.

# The executables defined in folder and the folders below it.
function(rd_executables_below folder result)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  set(found "")
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder ${subfolders})
    rd_executables_below(${subfolder} below)
    list(APPEND found ${below})
  endforeach()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

# Links the suppressions into every executable defined so far.
function(rd_link_sanitizer_defaults)
  set(list_file ${CMAKE_SOURCE_DIR}/tools/sanitizers/lsan.supp)
  file(READ ${list_file} RD_LSAN_SUPPRESSIONS)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  configure_file(${CMAKE_SOURCE_DIR}/tools/sanitizers/SanitizerDefaults.cpp.in
                 ${CMAKE_BINARY_DIR}/generated/SanitizerDefaults.cpp @ONLY)
  add_library(rd_sanitizer_defaults OBJECT ${CMAKE_BINARY_DIR}/generated/SanitizerDefaults.cpp)
  # Plain code, so that build tools linked without the sanitizers take it too.
  target_compile_options(rd_sanitizer_defaults PRIVATE -fno-sanitize=all)
  rd_executables_below(${CMAKE_SOURCE_DIR} programs)
  foreach(program ${programs})
    target_link_libraries(${program} PRIVATE rd_sanitizer_defaults)
  endforeach()
endfunction()
