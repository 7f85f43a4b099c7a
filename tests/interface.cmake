# What GUIs send beyond the game commands (edit mode, take-backs, move now,
# analysis, CR LF line ends), and the engine under hard conditions (no thread,
# a full disk, a result line racing the next command), through the binary.
orvanelle_tests(test_interface test_interface.cpp)
orvanelle_tests(test_robustesse test_robustesse.cpp)
orvanelle_tests(test_uci test_uci.cpp)
