# The search on several threads, in-process: the same outputs as on one.
orvanelle_tests(test_parallele test_parallele.cpp)
if(ORVANELLE_SANITISE)
  # Shallower searches under the sanitizers, which run far slower.
  target_compile_definitions(test_parallele PRIVATE ORVANELLE_SANITISE=1)
endif()
