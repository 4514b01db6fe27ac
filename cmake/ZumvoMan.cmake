# Manual pages, made at build time from each program's own --help by help2man, installed
# into share/man/man1 compressed (gzip -n: the same bytes at every build, as Debian wants). Without help2man (scripts/setup.sh installs it) they are skipped.
find_program(ZUMVO_HELP2MAN help2man)
if(NOT ZUMVO_HELP2MAN)
  message(WARNING "help2man is missing (scripts/setup.sh installs it): no manual pages")
endif()

function(zumvo_man target description)
  if(NOT ZUMVO_HELP2MAN)
    return()
  endif()
  set(_page ${CMAKE_BINARY_DIR}/man/${target}.1)
  add_custom_command(OUTPUT ${_page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    # The desktop program answers --help before it needs a screen; a sanitizer build must
    # not fail the page on the toolkit's own leaks.
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
            ${ZUMVO_HELP2MAN} --no-info --version-string=${PROJECT_VERSION}
            --name=${description} --output=${_page} $<TARGET_FILE:${target}>
    DEPENDS ${target}
    COMMENT "Manual page of ${target}"
    VERBATIM)
  add_custom_command(OUTPUT ${_page}.gz
    COMMAND gzip -9nkf ${_page}
    DEPENDS ${_page}
    VERBATIM)
  add_custom_target(${target}_man ALL DEPENDS ${_page}.gz)
  install(FILES ${_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
