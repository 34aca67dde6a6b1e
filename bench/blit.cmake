# Software blitter speed beside pixman, SDL2 and memcpy.
brisk_pkg(SDL2 sdl2)
brisk_pkg(Pixman pixman-1)
add_executable(bench_blit ${CMAKE_CURRENT_LIST_DIR}/bench_blit.cpp)
target_link_libraries(bench_blit PRIVATE engine_graphics benchmark::benchmark PkgConfig::SDL2 PkgConfig::Pixman)
