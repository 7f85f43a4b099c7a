// micro.cpp: orvanelle-micro, Google Benchmark timings of the engine's hot
// functions: whole-position move generation (and the literal path it is
// checked against), the count of a position's moves, the legality and
// attack tests, move making, the material evaluation, one alphabeta
// iteration and perft leaves per second.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench-positions.hpp"
#include "partie.hpp"
#include "perft.hpp"
#include "recherche.hpp"
#include "regles.hpp"

namespace {

// The move list of the benchmarks that generate outside the search.
listeCoups listeMesure;

// Returns the position of a FEN text with its legal moves generated into
// listeMesure.
position preparer(const char* fen)
{
    position p = convFEN(fen);
    chercherCoups(&p, 0, listeMesure);
    return p;
}

// Generation of all the legal moves of one position; items are moves.
void BM_chercherCoups(benchmark::State& etat, const char* fen)
{
    const position p = convFEN(fen);
    listeCoups liste;
    std::int64_t coups = 0;
    for (auto _ : etat) {
        position copie = p;
        chercherCoups(&copie, 0, liste);
        benchmark::DoNotOptimize(copie.nbPossibles);
        benchmark::ClobberMemory();
        coups += copie.nbPossibles;
    }
    etat.SetItemsProcessed(coups);
}
BENCHMARK_CAPTURE(BM_chercherCoups, start, FEN_DEPART);
BENCHMARK_CAPTURE(BM_chercherCoups, kiwipete, bench::FEN_KIWIPETE);

// The same list by the literal path, every candidate made on a copy and
// tested; items are moves.
void BM_genererLitteral(benchmark::State& etat, const char* fen)
{
    const position p = convFEN(fen);
    listeCoups liste;
    std::int64_t coups = 0;
    for (auto _ : etat) {
        position copie = p;
        copie.possibles = liste.coups;
        copie.nbPossibles = 0;
        genererLitteral(&copie);
        benchmark::DoNotOptimize(copie.nbPossibles);
        benchmark::ClobberMemory();
        coups += copie.nbPossibles;
    }
    etat.SetItemsProcessed(coups);
}
BENCHMARK_CAPTURE(BM_genererLitteral, start, FEN_DEPART);
BENCHMARK_CAPTURE(BM_genererLitteral, kiwipete, bench::FEN_KIWIPETE);

// The count of all the legal moves of one position, as perft's last ply
// takes it (nothing written); items are moves.
void BM_compterCoups(benchmark::State& etat, const char* fen)
{
    position p = convFEN(fen);
    std::int64_t coups = 0;
    for (auto _ : etat) {
        const int n = compterCoups(&p);
        benchmark::DoNotOptimize(n);
        coups += n;
    }
    etat.SetItemsProcessed(coups);
}
BENCHMARK_CAPTURE(BM_compterCoups, start, FEN_DEPART);
BENCHMARK_CAPTURE(BM_compterCoups, kiwipete, bench::FEN_KIWIPETE);

// The legality test of each of kiwipete's legal moves; items are moves.
void BM_verifierCoup(benchmark::State& etat)
{
    const position p = preparer(bench::FEN_KIWIPETE);
    for (auto _ : etat)
        for (int i = 0; i < p.nbPossibles; ++i) benchmark::DoNotOptimize(verifierCoup(p, p.possibles[i]));
    etat.SetItemsProcessed(etat.iterations() * p.nbPossibles);
}
BENCHMARK(BM_verifierCoup);

// The attack test on each of the 64 squares of kiwipete, by the side not to
// move; items are squares.
void BM_verifierCase(benchmark::State& etat)
{
    const position p = convFEN(bench::FEN_KIWIPETE);
    for (auto _ : etat)
        for (std::int16_t x = 1; x <= 8; ++x)
            for (std::int16_t y = 1; y <= 8; ++y) {
                const caseEchiquier sq{x, y};
                benchmark::DoNotOptimize(verifierCase(p, &sq, -p.trait));
            }
    etat.SetItemsProcessed(etat.iterations() * 64);
}
BENCHMARK(BM_verifierCase);

// Making each of kiwipete's legal moves on a copy; items are moves.
void BM_entrerCoup(benchmark::State& etat)
{
    const position p = preparer(bench::FEN_KIWIPETE);
    for (auto _ : etat)
        for (int i = 0; i < p.nbPossibles; ++i) {
            position apres = entrerCoup(p, p.possibles[i]);
            benchmark::DoNotOptimize(apres);
        }
    etat.SetItemsProcessed(etat.iterations() * p.nbPossibles);
}
BENCHMARK(BM_entrerCoup);

// The material evaluation of kiwipete.
void BM_evalStat(benchmark::State& etat)
{
    const position p = convFEN(bench::FEN_KIWIPETE);
    for (auto _ : etat) benchmark::DoNotOptimize(evalStat(p));
    etat.SetItemsProcessed(etat.iterations());
}
BENCHMARK(BM_evalStat);

// One iteration of the search on kiwipete at the given depth, as the search
// thread runs it; counts alphabeta calls per second.
void BM_alphabeta(benchmark::State& etat)
{
    const position p = convFEN(bench::FEN_KIWIPETE);
    const int profondeur = static_cast<int>(etat.range(0));
    verb = 0;
    std::uint64_t noeuds = 0;
    for (auto _ : etat) {
        semerAlea(1);
        reinitialiserRecherche();
        variante v = alphabeta(p, profondeur, 0, -SCORE_MAT, SCORE_MAT);
        benchmark::DoNotOptimize(v.pos.valeur);
        noeuds += noeudsRecherche();
    }
    etat.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(noeuds), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_alphabeta)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

// Perft of a position at a given depth; items are leaves.
void BM_perft(benchmark::State& etat, const char* fen, int profondeur)
{
    const position p = convFEN(fen);
    std::uint64_t feuilles = 0;
    for (auto _ : etat) {
        const std::uint64_t n = compterFeuilles(p, profondeur);
        benchmark::DoNotOptimize(n);
        feuilles += n;
    }
    etat.SetItemsProcessed(static_cast<std::int64_t>(feuilles));
}
BENCHMARK_CAPTURE(BM_perft, start_d4, FEN_DEPART, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_perft, kiwipete_d3, bench::FEN_KIWIPETE, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
