// uci.hpp: the UCI front end: the dispatcher of a session whose first command
// is "uci", on the same game, rules, search and log as the xboard one.
#pragma once

#include <string>

// Handles one UCI command: its word and the rest of its line (the line has
// been logged); "quit" sets *continuer to 0.
void traiterUci(const std::string& mot, std::string& reste, int* continuer);
