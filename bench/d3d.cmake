# The 3D drawing path against the software display on the same frames.
add_executable(bench_d3d ${CMAKE_CURRENT_LIST_DIR}/bench_d3d.cpp)
target_link_libraries(bench_d3d PRIVATE engine_graphics platform_sdl benchmark::benchmark)
