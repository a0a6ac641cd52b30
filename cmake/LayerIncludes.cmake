# Fails when an #include in src/ points up the layer order:
#   cmake -DRD_LAYER_FILE=<build>/layers.cmake -DRD_SOURCE_DIR=<folder holding src/> -P LayerIncludes.cmake
#
# RD_LAYER_FILE is written by tests/CMakeLists.txt from the root
# CMakeLists.txt's RD_LAYERS, RD_BELOW_<layer> and RD_MEDIA_<layer>, so the
# order is stated once. The rules:
#   - a file in src/<layer>/ includes only its own layer and the layers
#     below it (RD_BELOW_<layer>, followed down);
#   - a layer that links no media library includes no SDL header;
#   - src/web is the browser build's own media and shell: src/web/media
#     stands in for SDL and includes nothing of the game, src/web/shell
#     replaces parts of the shell and follows the shell's rules; nothing
#     outside src/web includes "web/...": the game reaches the page's media
#     only through SDL's headers;
#   - tools/ may include the test harness ("support/...") but no other file
#     of tests/.
cmake_minimum_required(VERSION 3.16)

if(NOT RD_LAYER_FILE OR NOT RD_SOURCE_DIR)
  message(FATAL_ERROR "LayerIncludes.cmake needs -DRD_LAYER_FILE=... and -DRD_SOURCE_DIR=...")
endif()
include(${RD_LAYER_FILE})
if(NOT RD_LAYERS)
  message(FATAL_ERROR "${RD_LAYER_FILE} names no layers")
endif()
if(NOT IS_DIRECTORY ${RD_SOURCE_DIR}/src)
  message(FATAL_ERROR "No src/ folder in ${RD_SOURCE_DIR}")
endif()

# The layers a layer may include: itself and everything below it.
function(rd_reachable layer out)
  set(result ${layer})
  foreach(below ${RD_BELOW_${layer}})
    rd_reachable(${below} deeper)
    list(APPEND result ${deeper})
  endforeach()
  list(REMOVE_DUPLICATES result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

set(problems "")

# Checks one file's quoted includes of "<folder>/..." against the folders it
# may reach; folders that are no layer (and plain names such as
# "BuildConfig.h") are the file's own business.
function(rd_check_file file allowed may_use_sdl)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  file(RELATIVE_PATH shown ${RD_SOURCE_DIR} ${file})
  set(found "")
  foreach(line ${lines})
    if(line MATCHES "#[ \t]*include[ \t]*\"([A-Za-z0-9_]+)/")
      set(folder ${CMAKE_MATCH_1})
      list(FIND RD_LAYERS ${folder} is_layer)
      if((NOT is_layer EQUAL -1 OR folder STREQUAL "web") AND NOT folder IN_LIST allowed)
        string(STRIP "${line}" line)
        list(APPEND found "${shown}: ${line} points up or across the layers")
      endif()
    elseif(NOT may_use_sdl AND line MATCHES "#[ \t]*include[ \t]*<SDL")
      string(STRIP "${line}" line)
      list(APPEND found "${shown}: ${line} in a layer that links no media library")
    endif()
  endforeach()
  if(found)
    set(problems ${problems} ${found} PARENT_SCOPE)
  endif()
endfunction()

foreach(layer ${RD_LAYERS})
  if(NOT IS_DIRECTORY ${RD_SOURCE_DIR}/src/${layer})
    message(FATAL_ERROR "The layer ${layer} has no folder src/${layer}")
  endif()
  rd_reachable(${layer} allowed)
  set(may_use_sdl FALSE)
  if(RD_MEDIA_${layer})
    set(may_use_sdl TRUE)
  endif()
  file(GLOB_RECURSE files ${RD_SOURCE_DIR}/src/${layer}/*.h ${RD_SOURCE_DIR}/src/${layer}/*.cpp)
  foreach(file ${files})
    rd_check_file(${file} "${allowed}" ${may_use_sdl})
  endforeach()
endforeach()

# The browser build's media layer (below everything) and its shell.
if(IS_DIRECTORY ${RD_SOURCE_DIR}/src/web)
  file(GLOB_RECURSE files ${RD_SOURCE_DIR}/src/web/media/*.h ${RD_SOURCE_DIR}/src/web/media/*.cpp)
  foreach(file ${files})
    rd_check_file(${file} "web" TRUE)
  endforeach()
  rd_reachable(shell allowed)
  file(GLOB_RECURSE files ${RD_SOURCE_DIR}/src/web/shell/*.h ${RD_SOURCE_DIR}/src/web/shell/*.cpp)
  foreach(file ${files})
    rd_check_file(${file} "${allowed};web" TRUE)
  endforeach()
endif()

# The tools use the test harness, not the tests' own files.
file(GLOB_RECURSE files ${RD_SOURCE_DIR}/tools/*.h ${RD_SOURCE_DIR}/tools/*.cpp)
foreach(file ${files})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    if(NOT line MATCHES "\"([^\"]+)\"")
      continue()
    endif()
    set(name ${CMAKE_MATCH_1})
    if(NOT name MATCHES "^support/" AND EXISTS ${RD_SOURCE_DIR}/tests/${name})
      file(RELATIVE_PATH shown ${RD_SOURCE_DIR} ${file})
      list(APPEND problems "${shown}: includes tests/${name}, which is no part of the test harness")
    endif()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "Includes against the layer order (${RD_LAYERS}, lowest first):\n  ${text}")
endif()
message(STATUS "Every include follows the layer order")
