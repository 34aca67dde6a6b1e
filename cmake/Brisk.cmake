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

# brisk_library(<name> [WHOLE_ARCHIVE] [FOLDERS <subfolders...>] [EXCLUDE <files...>]
#               [LIBS <libs...>] [TEST_LIBS <libs...>])
# The library of one folder: every *.cpp beside this CMakeLists.txt (or in
# each of the FOLDERS below it), except the EXCLUDE files; its tests: every
# tests/*.cpp of the same folders, in one executable named <name>_tests.
#
# WHOLE_ARCHIVE keeps every object of the library in whatever links it, also
# those that nothing refers to by name: a library whose files register
# themselves through static objects (serialization exports, loaders of
# constant sections, widget creators) needs it, or the linker drops them.
# The objects are then built into <name>_archive, and <name> stands for it
# linked whole.
function(brisk_library name)
  cmake_parse_arguments(L "WHOLE_ARCHIVE" "" "FOLDERS;EXCLUDE;LIBS;TEST_LIBS" ${ARGN})
  set(folders ${L_FOLDERS})
  if(NOT folders)
    set(folders ".")
  endif()
  set(srcs "")
  set(tests "")
  foreach(folder ${folders})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND srcs ${found})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/tests/*.cpp)
    list(APPEND tests ${found})
  endforeach()
  foreach(excluded ${L_EXCLUDE})
    get_filename_component(excluded ${excluded} ABSOLUTE)
    list(REMOVE_ITEM srcs ${excluded})
  endforeach()

  if(srcs AND L_WHOLE_ARCHIVE)
    add_library(${name}_archive STATIC ${srcs})
    target_link_libraries(${name}_archive PUBLIC ${L_LIBS})
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_archive>")
  elseif(srcs)
    add_library(${name} STATIC ${srcs})
    target_link_libraries(${name} PUBLIC ${L_LIBS})
  else()
    # A folder whose sources are still to come.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${L_LIBS})
  endif()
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
