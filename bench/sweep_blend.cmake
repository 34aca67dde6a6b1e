# The release-only full sweep of the blend kernels (not a benchmark: run it by hand).
find_package(GTest REQUIRED)
add_executable(sweep_blend ${CMAKE_CURRENT_LIST_DIR}/sweep_blend.cpp)
target_link_libraries(sweep_blend PRIVATE engine_graphics GTest::gtest_main)
