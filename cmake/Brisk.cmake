# Clean builds (the continuous integration builds everything from nothing, on
# two cores) spend most of their time compiling the same headers again in
# every file. A library can compile its files in batches of a few
# (BRISK_UNITY), the test programs share one precompiled GoogleTest, and a
# library can precompile the heavy headers most of its files use (BRISK_PCH).
#
# brisk_compile_setup(<target> [BATCHED] [BATCH <size>] [PRECOMPILE <headers...>]
#                     [SEPARATE <files...>])
# Applies them to <target>. With BATCHED its files compile in batches of
# BATCH files (default BRISK_UNITY_BATCH; 0 puts them all in one); a
# SEPARATE file is compiled on its own, as one whose file-local names clash
# with a neighbour's. Archive files (*Archive.cpp) are always separate: their
# class exports must see only the archive headers of their own folder; so
# is a file that defines an archive's class map (see below), and so are the
# kernels of an instruction set (*Avx2.cpp, *Avx512.cpp), whose macros must
# not reach other files. The test programs are batched too, so a test
# file's file-local names (fixtures, colours, helpers) must differ from those
# of the other files of its program, or live in a namespace of the file's
# own.
function(brisk_compile_setup target)
  cmake_parse_arguments(C "BATCHED" "BATCH" "PRECOMPILE;SEPARATE" ${ARGN})
  if(NOT DEFINED C_BATCH)
    set(C_BATCH ${BRISK_UNITY_BATCH})
  endif()
  if(BRISK_UNITY AND C_BATCHED)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${C_BATCH})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # In a batch, GCC takes each included source file for a header and
      # warns of a fixture in an unnamed namespace that a test derives from;
      # in a source file of its own that is no fault.
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    get_target_property(sources ${target} SOURCES)
    set(separate "")
    foreach(source ${sources})
      get_filename_component(source ${source} ABSOLUTE)
      if(source MATCHES "(Archive|Avx2|Avx512)\\.cpp$")
        list(APPEND separate ${source})
      elseif(EXISTS ${source})
        # The file that defines an archive's class map (it includes the
        # library's serializer map implementation) defines it for every
        # archive its unit uses: in a batch, a neighbour's use of the writer
        # would give the program a second map of the writer's classes.
        file(STRINGS ${source} map REGEX "^[ \t]*#[ \t]*include[ \t]*<boost/archive/impl/archive_serializer_map\\.ipp>")
        if(map)
          list(APPEND separate ${source})
        endif()
      endif()
    endforeach()
    foreach(source ${C_SEPARATE})
      get_filename_component(source ${source} ABSOLUTE)
      list(APPEND separate ${source})
    endforeach()
    if(separate)
      set_source_files_properties(${separate} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endif()
  if(BRISK_PCH AND C_PRECOMPILE)
    target_precompile_headers(${target} PRIVATE ${C_PRECOMPILE})
  endif()
endfunction()

# The precompiled GoogleTest that every test program reuses (built once, with
# the flags the test programs share). GCC reads the header itself instead in
# a program whose flags differ (those using the binding layer); clang would
# refuse to compile, so only GCC builds share it.
function(brisk_test_pch)
  if(TARGET brisk_test_pch OR NOT BRISK_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  if(NOT EXISTS ${CMAKE_BINARY_DIR}/brisk_test_pch.cpp)
    file(WRITE ${CMAKE_BINARY_DIR}/brisk_test_pch.cpp "// The precompiled header's own unit.\n")
  endif()
  add_library(brisk_test_pch STATIC ${CMAKE_BINARY_DIR}/brisk_test_pch.cpp)
  target_link_libraries(brisk_test_pch PRIVATE GTest::gmock GTest::gtest)
  # SDL's flags define _REENTRANT, which the C library's headers look at (and
  # no longer act on): every test program defines it, so that those with and
  # without SDL can use the one header.
  target_compile_definitions(brisk_test_pch PRIVATE BRISK_SOURCE_DIR="${CMAKE_SOURCE_DIR}" _REENTRANT)
  target_precompile_headers(brisk_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h> <memory> <string> <vector>)
endfunction()

# brisk_tests(<name> [ISOLATED] SOURCES <files...> LIBS <libs...>)
# One GoogleTest executable per library, with the test doubles of the
# platform layer, compiled in batches of BRISK_TEST_UNITY_BATCH. Tests run
# with SDL's dummy drivers so that no window opens and no sound plays. ctest
# runs each test suite in a process of its own (SuiteTests.cmake); with
# ISOLATED each test, for a program whose tests hold process-wide state (the
# game's machines, a single capture of standard output) or fork only while no
# other thread runs.
set(BRISK_SUITE_TESTS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/SuiteTests.cmake)
function(brisk_tests name)
  if(NOT BRISK_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "ISOLATED" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} platform_testing GTest::gmock GTest::gtest_main)
  brisk_compile_setup(${name} BATCHED BATCH ${BRISK_TEST_UNITY_BATCH})
  target_compile_definitions(${name} PRIVATE BRISK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  brisk_test_pch()
  if(TARGET brisk_test_pch)
    target_compile_definitions(${name} PRIVATE _REENTRANT)
    target_precompile_headers(${name} REUSE_FROM brisk_test_pch)
  endif()
  set(environment "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=1")
  if(T_ISOLATED)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES ENVIRONMENT "${environment}")
    return()
  endif()
  # As gtest_discover_tests does: the list is written when the program is
  # linked, and ctest reads it through the folder's include file.
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  string(REPLACE ";" "|" environment "${environment}")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D TEST_EXECUTABLE=$<TARGET_FILE:${name}>
            -D TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR} -D "TEST_ENVIRONMENT=${environment}"
            -D CTEST_FILE=${suites} -P ${BRISK_SUITE_TESTS_SCRIPT}
    BYPRODUCTS ${suites}
    VERBATIM)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include}
    "if(EXISTS [==[${suites}]==])\n"
    "  include([==[${suites}]==])\n"
    "else()\n"
    "  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# brisk_tests_run_on(<tests> FILES <files...> TARGETS <targets...>)
# The test program <tests> runs on FILES, which TARGETS build (the game
# program, the generated content), but does not compile against them. With
# Ninja only its link waits for the files, so that its files compile while
# they are being built: a target dependency would hold back its compiling
# too, and the largest test program would compile alone at the end of a clean
# build. Other generators wait for TARGETS.
function(brisk_tests_run_on tests)
  cmake_parse_arguments(R "" "" "FILES;TARGETS" ${ARGN})
  if(CMAKE_GENERATOR MATCHES "Ninja")
    set_property(TARGET ${tests} APPEND PROPERTY LINK_DEPENDS ${R_FILES})
  else()
    add_dependencies(${tests} ${R_TARGETS})
  endif()
endfunction()

# brisk_library(<name> [WHOLE_ARCHIVE] [FOLDERS <subfolders...>] [EXCLUDE <files...>]
#               [LIBS <libs...>] [TEST_LIBS <libs...>] [TESTS_ISOLATED]
#               [BATCHED] [PRECOMPILE <headers...>] [SEPARATE <files...>])
# The library of one folder: every *.cpp beside this CMakeLists.txt (or in
# each of the FOLDERS below it); its tests: every tests/*.cpp of the same
# folders, in one executable named <name>_tests. The EXCLUDE files (of either)
# are left out, for a target of their own.
#
# WHOLE_ARCHIVE keeps every object of the library in whatever links it, also
# those that nothing refers to by name: a library whose files register
# themselves through static objects (serialization exports, loaders of
# constant sections, widget creators) needs it, or the linker drops them.
# The objects are then built into <name>_archive, and <name> stands for it
# linked whole.
#
# BATCHED, PRECOMPILE and SEPARATE go to brisk_compile_setup for the library;
# TESTS_ISOLATED runs each of its tests in a process of its own (brisk_tests).
function(brisk_library name)
  cmake_parse_arguments(L "WHOLE_ARCHIVE;BATCHED;TESTS_ISOLATED" "" "FOLDERS;EXCLUDE;LIBS;TEST_LIBS;PRECOMPILE;SEPARATE"
                        ${ARGN})
  set(setup PRECOMPILE ${L_PRECOMPILE} SEPARATE ${L_SEPARATE})
  if(L_BATCHED)
    list(APPEND setup BATCHED)
  endif()
  set(folders ${L_FOLDERS})
  if(NOT folders)
    set(folders ".")
  endif()
  set(srcs "")
  set(tests "")
  # Paths are compared whole, so both sides are canonical (the folder "."
  # would otherwise put "/./" into every path found, and no EXCLUDE would
  # match); an EXCLUDE that names no file found is an error, not a no-op.
  foreach(folder ${folders})
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR}/${folder} ABSOLUTE)
    file(GLOB found CONFIGURE_DEPENDS ${folder}/*.cpp)
    list(APPEND srcs ${found})
    file(GLOB found CONFIGURE_DEPENDS ${folder}/tests/*.cpp)
    list(APPEND tests ${found})
  endforeach()
  foreach(excluded ${L_EXCLUDE})
    get_filename_component(excluded ${excluded} ABSOLUTE)
    if(NOT excluded IN_LIST srcs AND NOT excluded IN_LIST tests)
      message(FATAL_ERROR "brisk_library(${name}): EXCLUDE ${excluded} is none of its files")
    endif()
    list(REMOVE_ITEM srcs ${excluded})
    list(REMOVE_ITEM tests ${excluded})
  endforeach()

  if(srcs AND L_WHOLE_ARCHIVE)
    add_library(${name}_archive STATIC ${srcs})
    target_link_libraries(${name}_archive PUBLIC ${L_LIBS})
    brisk_compile_setup(${name}_archive ${setup})
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_archive>")
  elseif(srcs)
    add_library(${name} STATIC ${srcs})
    target_link_libraries(${name} PUBLIC ${L_LIBS})
    brisk_compile_setup(${name} ${setup})
  else()
    # A folder whose sources are still to come.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${L_LIBS})
  endif()
  if(tests)
    set(isolated "")
    if(L_TESTS_ISOLATED)
      set(isolated ISOLATED)
    endif()
    brisk_tests(${name}_tests ${isolated} SOURCES ${tests} LIBS ${name} ${L_TEST_LIBS})
  endif()
endfunction()

# Debian packages found through pkg-config, as imported targets PkgConfig::<name>.
find_package(PkgConfig REQUIRED)
macro(brisk_pkg target module)
  if(NOT TARGET PkgConfig::${target})
    pkg_check_modules(${target} REQUIRED IMPORTED_TARGET GLOBAL ${module})
  endif()
endmacro()
