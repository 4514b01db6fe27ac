# Common flags for every target of ours.
set(ZUMVO_WARNINGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough)
if(ZUMVO_WERROR)
  list(APPEND ZUMVO_WARNINGS -Werror)
endif()

set(ZUMVO_SAN_FLAGS)
if(ZUMVO_SANITIZE)
  set(ZUMVO_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
endif()
if(ZUMVO_TSAN)
  set(ZUMVO_SAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
endif()
if(ZUMVO_FUZZ)
  set(ZUMVO_SAN_FLAGS -fsanitize=fuzzer-no-link,address,undefined
      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
endif()

function(zumvo_target target)
  target_compile_options(${target} PRIVATE ${ZUMVO_WARNINGS} ${ZUMVO_SAN_FLAGS})
  target_link_options(${target} PRIVATE ${ZUMVO_SAN_FLAGS})
endfunction()

# zumvo_test(NAME LABEL SOURCES... LIBS ...): one GoogleTest binary, registered by test.
function(zumvo_test name label)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  zumvo_target(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} PROPERTIES LABELS ${label} DISCOVERY_TIMEOUT 60)
endfunction()
