# The designed look, drawn at build time by zumvo-make-look (defined in this folder's
# CMakeLists.txt) in one run: the pictures of src/ui/look/uLookEntries.h and the program
# icon become Qt resources of zumvo_ui under ":/look/", and the skins "Classic" and "Dusk"
# (packs and colour files) go into the program folder's skins/. Included by src/ui, the
# resources' home; the run repeats only when the generator changes.
include(GNUInstallDirs)
set(_look_table ${PROJECT_SOURCE_DIR}/src/ui/look/uLookEntries.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_look_table})
set(_look_dir ${CMAKE_CURRENT_BINARY_DIR}/look)
set(_skins_dir ${ZUMVO_DATA_DIR}/skins)

set(_look_files)
file(STRINGS ${_look_table} _lines REGEX "TLookEntry{\"[a-z0-9_]+\\.bmp\"")
foreach(_line IN LISTS _lines)
  string(REGEX MATCH "\"([a-z0-9_]+\\.bmp)\"" _match "${_line}")
  list(APPEND _look_files ${_look_dir}/${CMAKE_MATCH_1})
endforeach()
file(STRINGS ${_look_table} _sizes_line REGEX "kIconSizes{")
string(REGEX MATCH "{([0-9, ]+)}" _match "${_sizes_line}")
string(REPLACE "," ";" _icon_sizes "${CMAKE_MATCH_1}")
set(_icon_files)
foreach(_size IN LISTS _icon_sizes)
  string(STRIP ${_size} _size)
  list(APPEND _icon_files ${_look_dir}/icons/zumvo_${_size}.png)
  install(FILES ${_look_dir}/icons/zumvo_${_size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
          RENAME zumvo.png)
endforeach()
list(LENGTH _look_files _count)
if(_count LESS 60 OR NOT _icon_files)
  message(FATAL_ERROR "cannot read the look's pictures from ${_look_table}")
endif()
set(_skin_files ${_skins_dir}/Classic.dat ${_skins_dir}/Classic.ini
                ${_skins_dir}/Dusk.dat ${_skins_dir}/Dusk.ini)

add_custom_command(
  OUTPUT ${_look_files} ${_icon_files} ${_skin_files}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:zumvo-make-look> ${_look_dir} ${_skins_dir}
  DEPENDS zumvo-make-look
  COMMENT "Drawing the designed look and the skins Classic and Dusk"
  VERBATIM)
qt_add_resources(zumvo_ui zumvo_look PREFIX /look BASE ${_look_dir}
                 FILES ${_look_files} ${_icon_files})
add_custom_target(zumvo_skins ALL DEPENDS ${_skin_files})
install(FILES ${_skin_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/zumvo/skins)
