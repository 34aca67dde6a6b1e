# brisk_tests(<name> SOURCES <files...> LIBS <libs...>)
# One GoogleTest executable per library, discovered by ctest, with the test
# doubles of the platform layer. Tests run with SDL's dummy drivers so that no
# window opens and no sound plays.
function(brisk_tests name)
  if(NOT BRISK_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} platform_testing GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE BRISK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=1")
endfunction()

# brisk_library(<name> [LIBS <libs...>] [TEST_LIBS <libs...>])
# The library of one folder: every *.cpp beside this CMakeLists.txt; its tests:
# every tests/*.cpp, in one executable named <name>_tests.
function(brisk_library name)
  cmake_parse_arguments(L "" "" "LIBS;TEST_LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_link_libraries(${name} PUBLIC ${L_LIBS})
  else()
    # A folder whose sources are still to come.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${L_LIBS})
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests)
    brisk_tests(${name}_tests SOURCES ${tests} LIBS ${name} ${L_TEST_LIBS})
  endif()
endfunction()

# Debian packages found through pkg-config, as imported targets PkgConfig::<name>.
find_package(PkgConfig REQUIRED)
macro(brisk_pkg target module)
  if(NOT TARGET PkgConfig::${target})
    pkg_check_modules(${target} REQUIRED IMPORTED_TARGET GLOBAL ${module})
  endif()
endmacro()
