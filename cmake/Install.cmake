# Installs the game the way Debian lays out games, and builds a .deb with
# CPack:
#
#   <prefix>/games/rainbowdrops                         the executable
#   <prefix>/share/games/rainbowdrops/data.dat          the archive
#   <prefix>/share/icons/hicolor/NxN/apps/rainbowdrops.png
#   <prefix>/share/applications/rainbowdrops.desktop
#   <prefix>/share/metainfo/io.github.rainbowdrops.RainbowDrops.metainfo.xml
#   <prefix>/share/man/man6/rainbowdrops.6.gz
#   <prefix>/share/doc/rainbowdrops/{copyright,changelog.gz}
#
# The game finds its archive beside itself, then in the data folder reached
# from its own folder (so any prefix and any DESTDIR work without a rebuild),
# then in the data folder of the prefix configured here.

include(GNUInstallDirs)

set(RD_INSTALL_GAMESDIR "games" CACHE STRING
  "Folder of the game executable, relative to the install prefix or absolute")
set(RD_INSTALL_GAMEDATADIR "${CMAKE_INSTALL_DATAROOTDIR}/games/rainbowdrops" CACHE STRING
  "Folder of data.dat, relative to the install prefix or absolute")
set(RD_PACKAGE_MAINTAINER "Rainbow Drops maintainers <maintainers@rainbowdrops.invalid>" CACHE STRING
  "Maintainer named in the .deb package and its changelog")
set(RD_RELEASE_DATE "2026-12-15" CACHE STRING
  "Release date (YYYY-MM-DD) of this version, for the metadata and the manual page")

# The version text may be anything; a package version may not.
set(rd_default_package_version "0.0.0")
if(RD_VERSION MATCHES "^[0-9][A-Za-z0-9.+~]*$")
  set(rd_default_package_version "${RD_VERSION}")
endif()
set(RD_PACKAGE_VERSION "${rd_default_package_version}" CACHE STRING "Version of the .deb package")
if(NOT RD_PACKAGE_VERSION MATCHES "^[0-9][A-Za-z0-9.+~-]*$")
  message(FATAL_ERROR "RD_PACKAGE_VERSION \"${RD_PACKAGE_VERSION}\" is no Debian version")
endif()
if(NOT RD_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
  message(FATAL_ERROR "RD_RELEASE_DATE \"${RD_RELEASE_DATE}\" is not YYYY-MM-DD")
endif()

# The changelog wants the date as "Tue, 15 Dec 2026 12:00:00 +0000".
set(rd_year ${CMAKE_MATCH_1})
math(EXPR rd_month "1${CMAKE_MATCH_2} - 100")
math(EXPR rd_day "1${CMAKE_MATCH_3} - 100")
set(rd_y ${rd_year})
if(rd_month LESS 3)
  math(EXPR rd_y "${rd_y} - 1")
endif()
set(rd_month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
math(EXPR rd_index "${rd_month} - 1")
list(GET rd_month_offsets ${rd_index} rd_offset)
math(EXPR rd_weekday "(${rd_y} + ${rd_y} / 4 - ${rd_y} / 100 + ${rd_y} / 400 + ${rd_offset} + ${rd_day}) % 7")
set(rd_weekdays Sun Mon Tue Wed Thu Fri Sat)
set(rd_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET rd_weekdays ${rd_weekday} rd_weekday_name)
list(GET rd_months ${rd_index} rd_month_name)
set(RD_CHANGELOG_DATE "${rd_weekday_name}, ${CMAKE_MATCH_3} ${rd_month_name} ${rd_year} 12:00:00 +0000")

function(rd_full_install_path dir out)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

# Where the game looks for its archive when it is not beside it.
rd_full_install_path("${RD_INSTALL_GAMESDIR}" rd_games_full)
rd_full_install_path("${RD_INSTALL_GAMEDATADIR}" rd_data_full)
file(RELATIVE_PATH rd_data_from_exe "${rd_games_full}" "${rd_data_full}")
if(rd_data_from_exe)
  set(rd_data_from_exe "${rd_data_from_exe}/")
endif()
if(TARGET rd_base)
  target_compile_definitions(rd_base PRIVATE
    RD_DATA_FROM_EXE="${rd_data_from_exe}"
    RD_DATA_INSTALLED="${rd_data_full}/")
endif()

install(TARGETS rainbowdrops RUNTIME DESTINATION "${RD_INSTALL_GAMESDIR}")

if(TARGET gamedata AND TARGET rdpack)
  install(FILES "${RD_BIN_DIR}/data.dat" DESTINATION "${RD_INSTALL_GAMEDATADIR}")
else()
  message(WARNING "The game data is not built (RD_DATA is OFF): the install holds no data.dat and no icon")
endif()

# The theme icons are the window icon enlarged with sharp pixels.
if(TARGET gamedata)
  find_path(RD_STB_INCLUDE_DIR stb_image_write.h PATH_SUFFIXES stb REQUIRED)
  add_executable(rdiconpng ${CMAKE_SOURCE_DIR}/packaging/IconPng.cpp)
  target_include_directories(rdiconpng SYSTEM PRIVATE ${RD_STB_INCLUDE_DIR})
  set_target_properties(rdiconpng PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
  # A build tool: the image library's bit tricks are no business of the
  # sanitizer builds.
  if(RD_SANITIZE OR RD_FUZZ)
    target_compile_options(rdiconpng PRIVATE -fno-sanitize=all)
    target_link_options(rdiconpng PRIVATE -fno-sanitize=all)
  endif()
  set(rd_icon_sizes 32 64 128)
  set(rd_icon_dir ${CMAKE_BINARY_DIR}/icons)
  set(rd_icons "")
  foreach(size ${rd_icon_sizes})
    list(APPEND rd_icons ${rd_icon_dir}/${size}x${size}/rainbowdrops.png)
  endforeach()
  add_custom_command(
    OUTPUT ${rd_icons}
    COMMAND rdiconpng ${RD_LOOSE_DIR}/icon.bmp ${rd_icon_dir} ${rd_icon_sizes}
    DEPENDS rdiconpng ${RD_LOOSE_DIR}/icon.bmp
    COMMENT "Making the theme icons from the window icon"
    VERBATIM)
  add_custom_target(rdicons ALL DEPENDS ${rd_icons})
  add_dependencies(rdicons gamedata)
  foreach(size ${rd_icon_sizes})
    install(FILES ${rd_icon_dir}/${size}x${size}/rainbowdrops.png
      DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps")
  endforeach()
endif()

install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright
  DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/rainbowdrops")

# The desktop entry, the metadata, the manual page and the changelog name
# the installed paths, which are only known when installing (cmake --install
# --prefix and CPack may choose another prefix than the one configured).
find_program(RD_GZIP gzip REQUIRED)
set(RD_PACKAGING_SOURCE_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(RD_PACKAGING_OUTPUT_DIR ${CMAKE_BINARY_DIR}/packaging)
set(rd_install_code [=[
  function(rd_installed dir out)
    if(IS_ABSOLUTE "${dir}")
      set(${out} "${dir}" PARENT_SCOPE)
    else()
      set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
    endif()
  endfunction()
  rd_installed("@RD_INSTALL_GAMESDIR@" rd_games)
  rd_installed("@RD_INSTALL_GAMEDATADIR@" RD_INSTALLED_DATA)
  set(RD_INSTALLED_EXE "${rd_games}/rainbowdrops")
  set(RD_PACKAGE_VERSION "@RD_PACKAGE_VERSION@")
  set(RD_PACKAGE_MAINTAINER "@RD_PACKAGE_MAINTAINER@")
  set(RD_RELEASE_DATE "@RD_RELEASE_DATE@")
  set(RD_CHANGELOG_DATE "@RD_CHANGELOG_DATE@")
  set(rd_in "@RD_PACKAGING_SOURCE_DIR@")
  set(rd_out "@RD_PACKAGING_OUTPUT_DIR@")
  set(rd_share "${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_DATAROOTDIR@")
  if(IS_ABSOLUTE "@CMAKE_INSTALL_DATAROOTDIR@")
    set(rd_share "@CMAKE_INSTALL_DATAROOTDIR@")
  endif()
  set(rd_metainfo io.github.rainbowdrops.RainbowDrops.metainfo.xml)
  foreach(name rainbowdrops.desktop ${rd_metainfo} rainbowdrops.6 changelog)
    configure_file("${rd_in}/${name}.in" "${rd_out}/${name}" @ONLY)
  endforeach()
  # Compressed without a name or time stamp, so that builds are identical.
  foreach(name rainbowdrops.6 changelog)
    execute_process(COMMAND "@RD_GZIP@" -9nc "${rd_out}/${name}"
      OUTPUT_FILE "${rd_out}/${name}.gz" RESULT_VARIABLE rd_result)
    if(NOT rd_result EQUAL 0)
      message(FATAL_ERROR "gzip of ${rd_out}/${name} failed")
    endif()
  endforeach()
  file(INSTALL DESTINATION "${rd_share}/applications" TYPE FILE FILES "${rd_out}/rainbowdrops.desktop")
  file(INSTALL DESTINATION "${rd_share}/metainfo" TYPE FILE FILES "${rd_out}/${rd_metainfo}")
  file(INSTALL DESTINATION "${rd_share}/man/man6" TYPE FILE FILES "${rd_out}/rainbowdrops.6.gz")
  file(INSTALL DESTINATION "${rd_share}/doc/rainbowdrops" TYPE FILE FILES "${rd_out}/changelog.gz")
]=])
string(CONFIGURE "${rd_install_code}" rd_install_code @ONLY)
install(CODE "${rd_install_code}")

# The .deb: "cpack -G DEB" in the build folder, or the "package" target.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "rainbowdrops")
set(CPACK_PACKAGE_VERSION "${RD_PACKAGE_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Rainbow Drops developers")
set(CPACK_PACKAGE_CONTACT "${RD_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "colour puzzle: send falling drops to the tree in rainbow order")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/packages")
# Installed with DESTDIR under the final prefix, so that the generated files
# name the paths of the installed system.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX "/usr")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${RD_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# dpkg-shlibdeps derives the dependencies from the libraries the game links:
# the SDL 1.2 runtime, SDL_image and the C and C++ libraries. The mixer is
# loaded only when the sound starts, so it is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl-mixer1.2 (>= 1.2.12)")
# The mixer plays the MIDI music through timidity's instrument patches.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "timidity, freepats")
# CPack puts the summary above this as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Drops of seven colours fall from a cloud into a field. Click a drop on top
of a column and it flies to the tree when its colour continues the run of
colours in the tree. A full tree sends its colours into a rainbow that
grows across the sky while the field empties. Bonus drops bring lightning,
horizontal lightning that lets the bottom row sink, and more drops.
.
The game has a level map, tips, a self-playing demonstration, music and
sound effects, and saves the running game when you quit.")
include(CPack)
