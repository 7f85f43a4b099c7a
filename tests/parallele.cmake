# The search on several threads, in-process: the same outputs as on one.
orvanelle_tests(test_parallele test_parallele.cpp)
if(ORVANELLE_SANITISE OR CMAKE_BUILD_TYPE STREQUAL "Debug")
  # Shallower searches under the sanitizers and unoptimised, which run far slower.
  target_compile_definitions(test_parallele PRIVATE ORVANELLE_SANITISE=1)
endif()
