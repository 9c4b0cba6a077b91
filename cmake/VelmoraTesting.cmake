# velmora_add_test(<name> [WINDOW] SOURCES <files...> LIBS <targets...>)
# One helper for every test executable: a shared GoogleTest main, CTest
# registration, and the headless Qt platform. WINDOW tests get a QApplication
# and a check after every test that no top-level window was left open.
function(velmora_add_test name)
  if(NOT VELMORA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "WINDOW" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_WINDOW)
    set(test_main velmora_window_test_main)
  else()
    set(test_main velmora_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${test_main} Qt6::Test GTest::gtest GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endfunction()
