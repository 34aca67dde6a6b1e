# A frame of 5,000 live particles (update and draw) beside SDL2's software renderer.
brisk_pkg(SDL2 sdl2)
add_executable(bench_particles ${CMAKE_CURRENT_LIST_DIR}/bench_particles.cpp)
target_link_libraries(bench_particles PRIVATE framework_graphics benchmark::benchmark PkgConfig::SDL2)
