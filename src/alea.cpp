// alea.cpp: the tie-break generator's state, and the search for the
// greatest of a run of its draws (SSE2, four lanes at once, or scalar).
#include "alea.hpp"

#include <algorithm>
#include <cassert>

#include "orvanelle.hpp"
#if ORVANELLE_SSE2
#include <emmintrin.h>
#endif

std::uint32_t etatAlea = 1;

namespace {

// A draw's key: its value, then its index i backwards, so that the greatest
// key among draws is the first greatest draw.
constexpr int cleAlea(std::uint32_t y, int i) { return valeurAlea(y) << 9 | (MAX_SAUT - i); }

// Returns the greatest key among the n draws that follow state x (1 <= n <=
// MAX_SAUT): four strands of the sequence side by side, each moving on four
// steps at once.
[[maybe_unused]] int plusGrandeCleScalaire(std::uint32_t x, int n)
{
    std::uint32_t x0 = sauter(x, 1), x1 = sauter(x, 2), x2 = sauter(x, 3), x3 = sauter(x, 4);
    const saut& quatre = SAUTS[4];
    int meilleure = 0;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        meilleure = std::max({meilleure, cleAlea(x0, i), cleAlea(x1, i + 1), cleAlea(x2, i + 2), cleAlea(x3, i + 3)});
        x0 = quatre.a * x0 + quatre.c;
        x1 = quatre.a * x1 + quatre.c;
        x2 = quatre.a * x2 + quatre.c;
        x3 = quatre.a * x3 + quatre.c;
    }
    for (; i < n; ++i, x0 = x0 * ALEA_MUL + ALEA_INC) meilleure = std::max(meilleure, cleAlea(x0, i));
    return meilleure;
}

#if ORVANELLE_SSE2
// The greater of a and b lane by lane (SSE2 has no such instruction for
// 32-bit lanes).
inline __m128i plusGrandes(__m128i a, __m128i b)
{
    const __m128i plus = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(plus, a), _mm_andnot_si128(plus, b));
}

// The same, the four strands in the lanes of one vector; the lanes past the
// n-th draw of the last group count as key 0, below every draw's.
int plusGrandeCle(std::uint32_t x, int n)
{
    auto entier = [](std::uint32_t v) { return static_cast<int>(v); };
    __m128i etats = _mm_setr_epi32(entier(sauter(x, 1)), entier(sauter(x, 2)), entier(sauter(x, 3)), entier(sauter(x, 4)));
    const __m128i a = _mm_set1_epi32(entier(SAUTS[4].a)), c = _mm_set1_epi32(entier(SAUTS[4].c));
    const __m128i valeurs = _mm_set1_epi32(0x7fff), quatre = _mm_set1_epi32(4);
    const __m128i dernier = _mm_set1_epi32(MAX_SAUT - n);  // the draws among the n have MAX_SAUT - i above it
    __m128i rangs = _mm_setr_epi32(MAX_SAUT, MAX_SAUT - 1, MAX_SAUT - 2, MAX_SAUT - 3);  // MAX_SAUT - i
    __m128i meilleures = _mm_setzero_si128();
    for (int i = 0; i < n; i += 4) {
        const __m128i cles = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(etats, 16), valeurs), 9), rangs);
        meilleures = plusGrandes(meilleures, _mm_and_si128(cles, _mm_cmpgt_epi32(rangs, dernier)));
        // a * x + c in each lane: SSE2 multiplies lanes 0 and 2, so the odd
        // lanes are moved down for a second product and the low halves
        // gathered again
        const __m128i pairs = _mm_mul_epu32(etats, a), impairs = _mm_mul_epu32(_mm_srli_epi64(etats, 32), a);
        etats = _mm_add_epi32(_mm_unpacklo_epi32(_mm_shuffle_epi32(pairs, _MM_SHUFFLE(0, 0, 2, 0)),
                                                 _mm_shuffle_epi32(impairs, _MM_SHUFFLE(0, 0, 2, 0))),
                              c);
        rangs = _mm_sub_epi32(rangs, quatre);
    }
    meilleures = plusGrandes(meilleures, _mm_shuffle_epi32(meilleures, _MM_SHUFFLE(1, 0, 3, 2)));
    meilleures = plusGrandes(meilleures, _mm_shuffle_epi32(meilleures, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(meilleures);
}
#else
inline int plusGrandeCle(std::uint32_t x, int n) { return plusGrandeCleScalaire(x, n); }
#endif

}  // namespace

int premierPlusGrand(std::uint32_t x, int n, int& valeur)
{
    assert(n >= 1 && n <= MAX_SAUT);
    const int meilleure = plusGrandeCle(x, n);
    assert(meilleure == plusGrandeCleScalaire(x, n));
    valeur = meilleure >> 9;
    return MAX_SAUT - (meilleure & 511);
}

