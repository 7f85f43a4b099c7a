# orvanelle-bench: the engine's search on a fixed set of positions, with its
# node-count signature (checked by tests/bench.cmake).
add_executable(orvanelle-bench bench.cpp)
target_include_directories(orvanelle-bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(orvanelle-bench PRIVATE orvanelle_core)
