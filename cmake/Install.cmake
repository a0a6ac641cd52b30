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
# and a source tarball with CPack's source generator (see the end).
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

# The package's version is the version text, and the release notes (with the
# date of this version) come from NEWS.md, so both follow the project's
# version. Plain variables: a build folder configured before this caches
# values of its own under these names, which they hide.
set(RD_PACKAGE_VERSION "${RD_VERSION}")
if(NOT RD_PACKAGE_VERSION MATCHES "^[0-9][A-Za-z0-9.+~]*$")
  message(FATAL_ERROR "The version \"${RD_PACKAGE_VERSION}\" is no Debian version")
endif()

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
target_compile_definitions(rd_base PRIVATE
  RD_DATA_FROM_EXE="${rd_data_from_exe}"
  RD_DATA_INSTALLED="${rd_data_full}/")

install(TARGETS rainbowdrops RUNTIME DESTINATION "${RD_INSTALL_GAMESDIR}")

if(RD_DATA)
  install(FILES "${RD_BIN_DIR}/data.dat" DESTINATION "${RD_INSTALL_GAMEDATADIR}")
else()
  message(WARNING "The game data is not built (RD_DATA is OFF): the install holds no data.dat and no icon")
endif()

# The theme icons are the window icon enlarged with sharp pixels.
if(RD_DATA)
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

set(RD_PACKAGING_SOURCE_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(RD_PACKAGING_OUTPUT_DIR ${CMAKE_BINARY_DIR}/packaging)

# The release notes of the metadata, the changelog and this version's date,
# made from NEWS.md; the build fails when NEWS.md does not begin with this
# version. The generated header holds the version, so a new version makes
# them again.
set(rd_news_files ${RD_PACKAGING_OUTPUT_DIR}/releases.xml ${RD_PACKAGING_OUTPUT_DIR}/changelog
  ${RD_PACKAGING_OUTPUT_DIR}/release-date)
add_custom_command(
  OUTPUT ${rd_news_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RD_PACKAGING_OUTPUT_DIR}
  COMMAND rdnews ${CMAKE_SOURCE_DIR}/NEWS.md ${RD_VERSION} ${RD_PACKAGE_MAINTAINER}
          ${RD_PACKAGING_OUTPUT_DIR}
  DEPENDS rdnews ${CMAKE_SOURCE_DIR}/NEWS.md ${CMAKE_BINARY_DIR}/generated/BuildConfig.h
  COMMENT "Release notes from NEWS.md"
  VERBATIM)
add_custom_target(rdreleasenotes ALL DEPENDS ${rd_news_files})

# The desktop entry, the metadata and the manual page name the installed
# paths, which are only known when installing (cmake --install --prefix and
# CPack may choose another prefix than the one configured).
find_program(RD_GZIP gzip REQUIRED)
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
  set(rd_in "@RD_PACKAGING_SOURCE_DIR@")
  set(rd_out "@RD_PACKAGING_OUTPUT_DIR@")
  if(NOT EXISTS "${rd_out}/release-date" OR NOT EXISTS "${rd_out}/releases.xml")
    message(FATAL_ERROR "The release notes are not made yet: build before installing")
  endif()
  file(STRINGS "${rd_out}/release-date" RD_RELEASE_DATE LIMIT_COUNT 1)
  file(READ "${rd_out}/releases.xml" RD_RELEASES)
  string(REGEX REPLACE "\n$" "" RD_RELEASES "${RD_RELEASES}")
  set(rd_share "${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_DATAROOTDIR@")
  if(IS_ABSOLUTE "@CMAKE_INSTALL_DATAROOTDIR@")
    set(rd_share "@CMAKE_INSTALL_DATAROOTDIR@")
  endif()
  set(RD_INSTALLED_DOC "${rd_share}/doc/rainbowdrops")
  set(rd_metainfo io.github.rainbowdrops.RainbowDrops.metainfo.xml)
  foreach(name rainbowdrops.desktop ${rd_metainfo} rainbowdrops.6)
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
# the SDL 1.2 runtime and the C and C++ libraries (pictures are decoded by
# the game itself, so SDL_image is not among them). The mixer is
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

# The source tarball, build/packages/rainbowdrops-<version>.tar.gz:
#   cpack --config build/CPackSourceConfig.cmake
# or the "package_source" target. It holds the sources as the repository
# has them: no build folders, version control or editor files.
set(CPACK_SOURCE_GENERATOR "TGZ")
# The patterns below hold backslashes, which reach CPack's configuration as
# they are only when its variables are written escaped.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_SOURCE_PACKAGE_FILE_NAME "rainbowdrops-${RD_VERSION}")
# Anchored at the source folder, so that a folder above it with one of these
# names excludes nothing.
string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" rd_source_regex "${CMAKE_SOURCE_DIR}")
# Build folders and tool output at the top; version control, editor and
# crash files anywhere.
set(rd_top_junk "build[^/]*" "out" "Testing" "\\.cache" "\\.vscode" "\\.idea"
  "compile_commands\\.json" "CMakeLists\\.txt\\.user")
set(rd_any_junk "\\.git" "__pycache__" "core(\\.[0-9]+)?" "[^/]*~" "\\.#[^/]*" "#[^/]*#"
  "[^/]*\\.sw[op]" "[^/]*\\.orig" "[^/]*\\.rej")
set(CPACK_SOURCE_IGNORE_FILES "")
foreach(name ${rd_top_junk})
  list(APPEND CPACK_SOURCE_IGNORE_FILES "^${rd_source_regex}/${name}(/|$)")
endforeach()
foreach(name ${rd_any_junk})
  list(APPEND CPACK_SOURCE_IGNORE_FILES "^${rd_source_regex}/(.*/)?${name}(/|$)")
endforeach()
include(CPack)
