// xboard.hpp: the xboard front end: the commands of the protocol (with edit
// mode and analysis mode, and the opponent's moves), and what the engine
// sends while it searches (thinking lines, analysis lines, its move and the
// result line). The command loop reaches it through frontalXboard
// (protocole.hpp).
#pragma once

#include <string>

// Returns the line announcing a result letter ('B', 'N', 'C', 'M', 'P', 'R'),
// or an empty text for any other.
std::string ligneResultat(char lettre);
