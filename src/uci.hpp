// uci.hpp: the UCI front end: the commands of a session whose first command
// is "uci", on the same game, rules, search and log as the xboard one, and
// what the engine sends while it searches (info lines, bestmove). The
// command loop reaches it through frontalUci.
#pragma once

#include "protocole.hpp"

// The UCI front end, with its commands: what the command loop hands the
// words of a session that opened with "uci".
const frontal& frontalUci();

// Puts the front end's own state back as the engine starts: its options at
// their defaults.
void reinitialiserUci();
