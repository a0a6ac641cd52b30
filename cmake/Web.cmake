# The browser build, configured with Debian's emscripten (scripts/web.sh):
# the game's layers compiled to WebAssembly over the page's own media layer
# (src/web/media) in place of SDL 1.2, the page's display and entry function
# (src/web/shell), the page (src/web/page) and the packed data made by the
# desktop build's tools. The rules and saved-game tests run under node.
set(RD_WEB_DATA "" CACHE FILEPATH "The archive the page loads (data.dat with OGG music)")
set(RD_WEB_ICON "" CACHE FILEPATH "The PNG the page shows as its icon")
set(RD_WEB_ICON_DIR "" CACHE PATH "The folder of the installed page's icons (the asset generator's web-icons)")
find_program(RD_GZIP gzip)
find_program(RD_BROTLI brotli)

# Debian's SDL 1.2 headers give the types and values; the configuration is
# the page's own. stb_image comes from Debian's headers too.
set(RD_WEB_INCLUDE ${CMAKE_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${RD_WEB_INCLUDE}/SDL)
file(GLOB rd_sdl_headers /usr/include/SDL/*.h)
foreach(header ${rd_sdl_headers})
  get_filename_component(name ${header} NAME)
  if(NOT name STREQUAL "SDL_config.h")
    file(CREATE_LINK ${header} ${RD_WEB_INCLUDE}/SDL/${name} SYMBOLIC)
  endif()
endforeach()
# Never written through a link: a link left at this name by an older build
# folder would carry the page's configuration into the system's headers.
if(IS_SYMLINK ${RD_WEB_INCLUDE}/SDL/SDL_config.h)
  file(REMOVE ${RD_WEB_INCLUDE}/SDL/SDL_config.h)
endif()
configure_file(${CMAKE_SOURCE_DIR}/src/web/media/SDL_config.h ${RD_WEB_INCLUDE}/SDL/SDL_config.h COPYONLY)
if(NOT EXISTS ${RD_WEB_INCLUDE}/stb)
  file(CREATE_LINK /usr/include/stb ${RD_WEB_INCLUDE}/stb SYMBOLIC)
endif()

if(RD_TESTS)
  enable_testing()
endif()

file(GLOB rd_web_media_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/web/media/*.cpp)
add_library(rd_web_media STATIC ${rd_web_media_sources})
target_include_directories(rd_web_media SYSTEM PUBLIC ${RD_WEB_INCLUDE})
target_include_directories(rd_web_media PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_options(rd_web_media INTERFACE "--js-library=${CMAKE_SOURCE_DIR}/src/web/media/library_page.js")

# The desktop's display (window, modes, scaling) gives way to the page's.
function(rd_web_layer_sources layer out)
  set(sources ${${out}})
  # The page's media layer has the mixer built in.
  if(layer STREQUAL "audio")
    list(FILTER sources EXCLUDE REGEX "/src/audio/MixerLibrary\\.cpp$")
  endif()
  if(layer STREQUAL "shell")
    list(FILTER sources EXCLUDE REGEX "/src/shell/Video\\.cpp$")
    list(APPEND sources ${CMAKE_SOURCE_DIR}/src/web/shell/WebVideo.cpp ${CMAKE_SOURCE_DIR}/src/web/shell/WebImage.cpp)
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# The page: rainbowdrops.js and .wasm, rainbowdrops.data (the archive, which
# the page downloads beside the module and places where an installed copy
# keeps it), index.html, page.js, the manifest, the icons and the service
# worker, all in the build folder itself, with compressed copies beside them.
function(rd_web_page)
  if(NOT RD_WEB_DATA)
    message(FATAL_ERROR "RD_WEB_DATA must name the page's data.dat (scripts/web.sh makes it)")
  endif()
  target_compile_definitions(rd_base PRIVATE RD_EXE_FOLDER="/game/bin/")
  set(page ${CMAKE_SOURCE_DIR}/src/web/page)
  set(library ${CMAKE_SOURCE_DIR}/src/web/media/library_page.js)
  # The archive's length is written into its loader; a new archive
  # configures the page again.
  file(SIZE ${RD_WEB_DATA} RD_WEB_DATA_SIZE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${RD_WEB_DATA})
  configure_file(${page}/archive.js ${CMAKE_BINARY_DIR}/page/archive.js @ONLY)
  configure_file(${RD_WEB_DATA} ${CMAKE_BINARY_DIR}/rainbowdrops.data COPYONLY)
  add_executable(rainbowdrops ${CMAKE_SOURCE_DIR}/src/web/shell/WebMain.cpp)
  target_link_libraries(rainbowdrops PRIVATE rainbow)
  set_target_properties(rainbowdrops PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
    LINK_DEPENDS "${library};${page}/pre.js;${page}/archive.js;${page}/offline.js")
  target_link_options(rainbowdrops PRIVATE
    -sASYNCIFY -sASYNCIFY_IMPORTS=page_sleep
    -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=33554432 -sFORCE_FILESYSTEM
    -sENVIRONMENT=web -sEXPORTED_FUNCTIONS=_main,_page_finish_game,_page_save_game -sEXPORTED_RUNTIME_METHODS=FS
    -lidbfs.js "--pre-js=${page}/pre.js" "--pre-js=${CMAKE_BINARY_DIR}/page/archive.js"
    "--pre-js=${page}/offline.js")
  foreach(file index.html page.js screen.js life.js manifest.webmanifest)
    configure_file(${page}/${file} ${CMAKE_BINARY_DIR}/${file} COPYONLY)
  endforeach()
  if(RD_WEB_ICON)
    configure_file(${RD_WEB_ICON} ${CMAKE_BINARY_DIR}/favicon.png COPYONLY)
  endif()
  foreach(icon icon-192.png icon-512.png icon-maskable-512.png)
    if(RD_WEB_ICON_DIR)
      configure_file(${RD_WEB_ICON_DIR}/${icon} ${CMAKE_BINARY_DIR}/${icon} COPYONLY)
    endif()
  endforeach()
  # Last, once every file of the page is there: the service worker with the
  # list of the files and the build's cache name, and the compressed copies.
  add_custom_target(rd_web_files ALL
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${CMAKE_BINARY_DIR} -DVERSION=${RD_VERSION} -DTEMPLATE=${page}/sw.js
      -DGZIP=${RD_GZIP} -DBROTLI=${RD_BROTLI} -P ${CMAKE_SOURCE_DIR}/cmake/WebFiles.cmake
    COMMENT "Writing the page's service worker and compressed copies"
    VERBATIM)
  add_dependencies(rd_web_files rainbowdrops)

  if(RD_TESTS)
    rd_web_tests()
  endif()
endfunction()

# The rules and saved-game tests, compiled for node with the page's data.
function(rd_web_tests)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_BINARY_DIR}/tests/support)
  foreach(layer storage game)
    file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${layer}/*.cpp)
    # The page has no FIFOs, devices or child processes to try files with.
    list(FILTER tsrcs EXCLUDE REGEX "/SpecialFilesTest\\.cpp$")
    add_executable(test_${layer} ${tsrcs})
    target_include_directories(test_${layer} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(test_${layer} PRIVATE rd_${layer} rd_harness rd_headless_tests gtest_main gmock)
    set_target_properties(test_${layer} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
      LINK_DEPENDS ${RD_WEB_DATA})
    target_link_options(test_${layer} PRIVATE -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0 -sEXIT_RUNTIME
      -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=67108864
      "SHELL:--embed-file ${RD_WEB_DATA}@/game/bin/data.dat")
    add_test(NAME web_${layer} COMMAND node ${CMAKE_BINARY_DIR}/tests/test_${layer}.js)
  endforeach()
endfunction()
