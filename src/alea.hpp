// alea.hpp: the tie-break generator of the search: the classic linear
// congruential sequence (the one the C standard gives as its example),
// values 0..32767, and the jumps that skip a run of its draws in one step,
// with which a frontier node takes the draws of all its leaves at once.
#pragma once

#include <array>
#include <cstdint>

// The generator's state: the last value drawn comes from it.
extern std::uint32_t etatAlea;

inline constexpr std::uint32_t ALEA_MUL = 1103515245u, ALEA_INC = 12345u;

// The value a state of the generator gives, 0..32767.
constexpr std::int16_t valeurAlea(std::uint32_t x) { return static_cast<std::int16_t>((x / 65536u) % 32768u); }

// The greatest value a draw gives. A best move whose tie-break is ALEA_MAX
// is never replaced by a move of the same score, which would need a
// strictly greater one.
inline constexpr std::int16_t ALEA_MAX = 32767;

// Seeds the generator.
inline void semerAlea(std::uint32_t graine) { etatAlea = graine; }

// Returns the next value, 0..32767.
inline std::int16_t tirerAlea()
{
    etatAlea = etatAlea * ALEA_MUL + ALEA_INC;
    return valeurAlea(etatAlea);
}

// The generator's state after k steps is a * x + c, x the state before:
// SAUTS[k] for k up to MAX_SAUT, so that a run of draws is skipped in one
// step.
struct saut {
    std::uint32_t a;
    std::uint32_t c;
};
inline constexpr int MAX_SAUT = 256;
inline constexpr std::array<saut, MAX_SAUT + 1> SAUTS = [] {
    std::array<saut, MAX_SAUT + 1> t{};
    t[0] = saut{1u, 0u};
    for (int k = 0; k < MAX_SAUT; ++k) t[k + 1] = saut{t[k].a * ALEA_MUL, t[k].c * ALEA_MUL + ALEA_INC};
    return t;
}();

// The generator's state k steps after state x.
inline std::uint32_t sauter(std::uint32_t x, int k) { return SAUTS[k].a * x + SAUTS[k].c; }

// The generator's state n steps after x, for any n (the steps of 2^k
// composed: they commute, being powers of one map).
constexpr std::uint32_t sauterLoin(std::uint32_t x, std::uint32_t n)
{
    std::uint32_t a = ALEA_MUL, c = ALEA_INC;  // the step of 2^k: x -> a * x + c
    for (; n != 0; n >>= 1) {
        if (n & 1u) x = a * x + c;
        c = (a + 1u) * c;
        a *= a;
    }
    return x;
}

// The number of steps, modulo 2^32, from state de to state vers. The
// multiplier is 1 modulo 4 and the increment odd, so the low k bits of the
// state run through all 2^k values in turn: bit k of the distance is the
// one that makes bit k agree once the lower bits' steps are made.
constexpr std::uint32_t distanceAlea(std::uint32_t de, std::uint32_t vers)
{
    std::uint32_t a = ALEA_MUL, c = ALEA_INC, d = 0;
    for (std::uint32_t bit = 1; de != vers; bit <<= 1) {
        if ((de & bit) != (vers & bit)) {
            de = a * de + c;
            d |= bit;
        }
        c = (a + 1u) * c;
        a *= a;
    }
    return d;
}
static_assert(distanceAlea(12345u, sauterLoin(12345u, 3000000001u)) == 3000000001u);
static_assert(sauterLoin(7u, 2u) == (7u * ALEA_MUL + ALEA_INC) * ALEA_MUL + ALEA_INC);

// Returns the index, among the n draws that follow state x (1 <= n <=
// MAX_SAUT), of the first of the greatest, and its value in valeur.
int premierPlusGrand(std::uint32_t x, int n, int& valeur);
