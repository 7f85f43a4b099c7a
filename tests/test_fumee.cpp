// test_fumee.cpp: the engine binary starts, answers and stops.
#include <gtest/gtest.h>

#include "moteur.hpp"

TEST(Fumee, RepondAuPingEtSArrete)
{
    sortieMoteur r = lancerMoteur("ping 3\nquit\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.sortie, "pong 3\n");
}
