// liste.hpp: building moves, move lists and lines of play.
#pragma once

#include "orvanelle.hpp"

// Returns the move made of the five fields, unchecked.
coup definirCoup(std::int16_t xDep, std::int16_t yDep, std::int16_t xArr, std::int16_t yArr,
                 std::int16_t nature);

// Returns an empty list with room for n moves.
liste initListe(std::int16_t n);

// Puts a move in front of the line at v and returns a copy of the changed line.
variante ajouterCoup(variante* v, coup c);
