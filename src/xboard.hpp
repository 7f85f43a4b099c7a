// xboard.hpp: the xboard front end: the commands of the protocol (with edit
// mode and analysis mode, and the opponent's moves), and what the engine
// sends while it searches (thinking lines, analysis lines, its move and the
// result line). The command loop reaches it through frontalXboard.
#pragma once

#include <string>

#include "protocole.hpp"

// The xboard front end, with its commands: what the command loop hands a
// session's words to until a session speaks UCI.
const frontal& frontalXboard();

// Puts the front end's own state back as the engine starts: edit and
// analysis mode off.
void reinitialiserXboard();

// Returns the line announcing a result letter ('B', 'N', 'C', 'M', 'P', 'R'),
// or an empty text for any other.
std::string ligneResultat(char lettre);
