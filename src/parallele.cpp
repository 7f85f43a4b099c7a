// parallele.cpp: the search's worker threads: a pool started once and kept,
// that runs one piece of work on every worker at once, joined at the end.
//
// A worker sleeps on signalOuvriers until a new piece of work (its number,
// travailNumero, moves on) or the end; it runs it once, then counts itself
// out (enTravail) and wakes the thread that waits for the piece's end.
#include "parallele.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

struct pool {
    std::mutex verrou;
    std::condition_variable signalOuvriers;  // a piece of work or the end
    std::condition_variable signalFin;       // the last worker is out of the piece
    std::vector<std::thread> ouvriers;
    std::uint64_t travailNumero = 0;         // moves on at every piece of work
    void (*travail)(void*) = nullptr;
    void* argument = nullptr;
    int enTravail = 0;                       // workers still in the piece of work
    bool fin = false;                        // the workers are to end
    std::atomic<int> demandes{1};

    ~pool() { joindre(); }

    void joindre()
    {
        {
            std::lock_guard<std::mutex> garde(verrou);
            fin = true;
        }
        signalOuvriers.notify_all();
        for (std::thread& t : ouvriers) t.join();
        ouvriers.clear();
        std::lock_guard<std::mutex> garde(verrou);
        fin = false;
    }
};

pool lePool;

void ouvrier(std::uint64_t vu)
{
    std::unique_lock<std::mutex> verrou(lePool.verrou);
    for (;;) {
        lePool.signalOuvriers.wait(verrou, [&] { return lePool.fin || lePool.travailNumero != vu; });
        if (lePool.fin) return;
        vu = lePool.travailNumero;
        void (*travail)(void*) = lePool.travail;
        void* argument = lePool.argument;
        verrou.unlock();
        travail(argument);
        verrou.lock();
        if (--lePool.enTravail == 0) lePool.signalFin.notify_all();
    }
}

}  // namespace

void reglerFils(int n) { lePool.demandes = std::clamp(n, 1, FILS_MAX); }

void preparerFils()
{
    const int n = lePool.demandes.load();
#ifdef _WIN32
    const std::size_t voulus = 0;  // the search's state is no thread's own there (noeud.hpp)
    (void)n;
#else
    const std::size_t voulus = n > 1 ? static_cast<std::size_t>(n) : 0;
#endif
    if (lePool.ouvriers.size() == voulus) return;
    lePool.joindre();
    std::uint64_t numero;
    {
        std::lock_guard<std::mutex> garde(lePool.verrou);
        numero = lePool.travailNumero;
    }
    try {
        while (lePool.ouvriers.size() < voulus) lePool.ouvriers.emplace_back(ouvrier, numero);
    } catch (const std::system_error&) {
        // the pool keeps the workers it could start
    }
}

int filsDemandes() { return lePool.demandes; }

int nombreOuvriers() { return static_cast<int>(lePool.ouvriers.size()); }

void lancerPartout(void (*travail)(void*), void* arg)
{
    {
        std::lock_guard<std::mutex> garde(lePool.verrou);
        lePool.travail = travail;
        lePool.argument = arg;
        lePool.enTravail = static_cast<int>(lePool.ouvriers.size());
        ++lePool.travailNumero;
    }
    lePool.signalOuvriers.notify_all();
}

void attendrePartout()
{
    std::unique_lock<std::mutex> verrou(lePool.verrou);
    lePool.signalFin.wait(verrou, [] { return lePool.enTravail == 0; });
}

void arreterFils()
{
    lePool.joindre();
}
