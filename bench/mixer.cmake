# Mixing cost: 32 sound instances and one module, per second of audio.
add_executable(bench_mixer ${CMAKE_CURRENT_LIST_DIR}/bench_mixer.cpp)
target_link_libraries(bench_mixer PRIVATE engine_audio benchmark::benchmark)
