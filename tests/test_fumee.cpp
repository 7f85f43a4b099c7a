// test_fumee.cpp: the engine binary starts, answers and stops; the builds
// that should check the core's assertions do.
#include <gtest/gtest.h>

#include "liste.hpp"
#include "moteur.hpp"
#include "orvanelle.hpp"

TEST(Fumee, RepondAuPingEtSArrete)
{
    sortieMoteur r = lancerMoteur("ping 3\nquit\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.sortie, "pong 3\n");
}

// Debug and the sanitizer builds keep assert() live in the core, whatever
// NDEBUG their build type brings; a broken invariant there must abort.
TEST(Construction, AssertionsVivantesOuIlLeFaut)
{
    ASSERT_EQ(assertionsVerifiees(), ORVANELLE_ASSERTIONS_ATTENDUES != 0);
    if (!assertionsVerifiees()) GTEST_SKIP() << "an optimised build: assertions are off";
    variante v{};
    v.longueur = LONGUEUR_LIGNE + 5;  // more moves than a line holds
    EXPECT_DEATH(ajouterCoup(&v, definirCoup(5, 2, 5, 4, DOUBLE_PAS)), "longueur");
}
