# Software triangle rasterizer: fill rates per key, tiny-triangle set-up, and
# a sprite frame against SDL2's software renderer.
brisk_pkg(SDL2 sdl2)
add_executable(bench_rasterizer bench_rasterizer.cpp)
target_link_libraries(bench_rasterizer PRIVATE engine_rasterizer benchmark::benchmark PkgConfig::SDL2)
