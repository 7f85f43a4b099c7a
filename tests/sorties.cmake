# What the engine writes in xboard and UCI sessions, pinned byte for byte
# against tests/data/sorties/ (in-process, the tie-break generator seeded).
orvanelle_tests(test_sorties test_sorties.cpp)
