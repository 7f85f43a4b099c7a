// uci.hpp: the UCI front end: the commands of a session whose first command
// is "uci", on the same game, rules, search and log as the xboard one, and
// what the engine sends while it searches (info lines, bestmove). The
// command loop reaches it through frontalUci (protocole.hpp).
#pragma once
