# orvanelle-micro: Google Benchmark timings of the engine's hot functions
# (micro.cpp). Built when ORVANELLE_BENCHMARKS is ON, which the
# sanitizer presets turn off.
if(ORVANELLE_BENCHMARKS)
  find_package(benchmark QUIET)
  if(benchmark_FOUND)
    add_executable(orvanelle-micro micro.cpp)
    target_link_libraries(orvanelle-micro PRIVATE orvanelle_core benchmark::benchmark)
  else()
    message(WARNING "Google Benchmark not found (Debian: libbenchmark-dev): "
                    "orvanelle-micro is not built; -DORVANELLE_BENCHMARKS=OFF silences this")
  endif()
endif()
