# `make package`: a Debian package of the four programs and their data (CPack's DEB
# generator). The linked libraries' packages come from dpkg-shlibdeps; the ones the programs
# open only when first needed (dlopen) are looked up the same way dpkg-shlibdeps does it, in
# the shlibs file of the package that holds each, so nothing is listed by hand.
set(ZUMVO_PACKAGE_CONTACT "Zumvo developers <developers@zumvo.org>" CACHE STRING "Maintainer of the package")

# The dependency for one soname ("libcurl.so.4"), from the shlibs file of its package; empty
# when the library is not installed here.
function(zumvo_soname_dependency soname out)
  set(${out} "" PARENT_SCOPE)
  string(REGEX MATCH "^(.+)\\.so\\.(.+)$" _m "${soname}")
  set(_name ${CMAKE_MATCH_1})
  set(_version ${CMAKE_MATCH_2})
  execute_process(COMMAND dpkg-query -S "*/${soname}" OUTPUT_VARIABLE _owners
                  RESULT_VARIABLE _rc ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT _rc EQUAL 0)
    return()
  endif()
  string(REGEX MATCH "^([^:, ]+)(:[a-z0-9]+)?" _m "${_owners}")
  set(_package ${CMAKE_MATCH_1})
  set(_arch ${CMAKE_MATCH_2})
  set(_dependency ${_package})
  foreach(_file /var/lib/dpkg/info/${_package}${_arch}.shlibs /var/lib/dpkg/info/${_package}.shlibs)
    if(EXISTS ${_file})
      file(STRINGS ${_file} _lines)
      foreach(_line IN LISTS _lines)
        if(_line MATCHES "^${_name} ${_version} (.+)$")
          set(_dependency ${CMAKE_MATCH_1})
        endif()
      endforeach()
      break()
    endif()
  endforeach()
  set(${out} "${_dependency}" PARENT_SCOPE)
endfunction()

# Opened when first needed: the download library and the password protection are needed to
# play at all, sound is not.
set(_depends)
foreach(_soname libcurl.so.4 libsodium.so.23)
  zumvo_soname_dependency(${_soname} _dependency)
  if(_dependency)
    list(APPEND _depends "${_dependency}")
  endif()
endforeach()
set(_recommends)
foreach(_soname libSDL2-2.0.so.0 libsndfile.so.1 libopenmpt.so.0)
  zumvo_soname_dependency(${_soname} _dependency)
  if(_dependency)
    list(APPEND _recommends "${_dependency}")
  endif()
endforeach()
list(JOIN _depends ", " _depends)
list(JOIN _recommends ", " _recommends)

# Debian's own files: the copyright notice and a changelog, compressed the reproducible way.
set(_docs ${CMAKE_BINARY_DIR}/debian-doc)
add_custom_command(OUTPUT ${_docs}/changelog.Debian.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_docs}
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${_docs}/changelog.Debian.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  COMMENT "Package changelog")
add_custom_target(zumvo_package_docs ALL DEPENDS ${_docs}/changelog.Debian.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${_docs}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zumvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Zumvo developers")
set(CPACK_PACKAGE_CONTACT "${ZUMVO_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture-caption game with a chat lobby")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# Not "games": Debian keeps those programs in /usr/games, and ours live in /usr/bin beside the
# service and the pack tool; the client is a network chat program as much as a game.
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ZUMVO_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_depends}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${_recommends}")
# The extended description (the summary above is its first line).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Zumvo is the desktop client of Wendle, an online multiplayer picture-caption
game: players log on, pick a room in the lobby, chat, caption the round's
picture within a time limit, vote for the best caption, and win points,
Tokens and ranks, with sound effects, music and skins.
.
The package also holds the reference game service with bot players for
local play (zumvo-server), a terminal client for keyboard and screen-reader
players (zumvo-cli) and the resource-pack tool (zumvo-pack).")
include(CPack)

# What the package holds, built without the tests: the programs, their data and manual pages.
add_custom_target(zumvo_installables)
add_dependencies(zumvo_installables zumvo_run zumvo-pack zumvo_package_docs)
foreach(_program zumvo zumvo-cli zumvo-server zumvo-pack)
  if(TARGET ${_program}_man)
    add_dependencies(zumvo_installables ${_program}_man)
  endif()
endforeach()
