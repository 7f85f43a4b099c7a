# Game commands, commands received before the first "new" or during a search,
# and whole games played by the engine binary against a scripted opponent.
orvanelle_tests(test_commandes test_commandes.cpp)
orvanelle_tests(test_parties test_parties.cpp)
if(ORVANELLE_SANITISE)
  # Fewer stress rounds and games under the sanitizers, which run far slower.
  target_compile_definitions(test_commandes PRIVATE ORVANELLE_SANITISE=1)
  target_compile_definitions(test_parties PRIVATE ORVANELLE_SANITISE=1)
endif()
