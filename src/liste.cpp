// liste.cpp: building moves, move lists and lines of play.
#include "liste.hpp"

#include <cassert>

coup definirCoup(std::int16_t xDep, std::int16_t yDep, std::int16_t xArr, std::int16_t yArr,
                 std::int16_t nature)
{
    return coup{xDep, yDep, xArr, yArr, nature};
}

// A count below 1 gives a list with no room.
liste initListe(std::int16_t n)
{
    liste l{};
    l.coups.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    l.nb = 0;
    return l;
}

// A full line keeps its first moves: the last one falls off, never past the end.
variante ajouterCoup(variante* v, coup c)
{
    assert(v->longueur >= 0 && v->longueur <= LONGUEUR_LIGNE);
    int n = v->longueur;
    if (n >= LONGUEUR_LIGNE) n = LONGUEUR_LIGNE - 1;
    for (int i = n - 1; i >= 0; --i) v->ligne[i + 1] = v->ligne[i];
    v->ligne[0] = c;
    v->longueur = static_cast<std::int16_t>(n + 1);
    return *v;
}
