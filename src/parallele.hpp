// parallele.hpp: the search's worker threads: a pool started once, when
// more than one thread is first asked for, kept between searches and joined
// at the engine's end, that runs one piece of work on every worker at once
// (the task loop of a split node, partage.cpp).
#pragma once

// The most threads a search may be given.
inline constexpr int FILS_MAX = 64;

// Sets the number of threads the searches use from the next one on, clamped
// to 1..FILS_MAX: with n above 1, n workers search while the search's own
// thread waits for them and watches the clock; with 1, none. Any thread, at
// any time.
void reglerFils(int n);

// The number of threads asked for, 1..FILS_MAX.
int filsDemandes();

// Brings the pool to the number asked for: the workers of another count are
// joined and the new number started; when a worker cannot be started the
// pool keeps those it has. With no search running only. The Windows build
// starts none (noeud.hpp says why).
void preparerFils();

// The number of workers running (0 with one thread).
int nombreOuvriers();

// Starts travail(arg) on every worker, each once, and returns at once.
// One piece of work at a time; attendrePartout waits for its end.
void lancerPartout(void (*travail)(void*), void* arg);

// Returns once every worker has returned from the piece of work started.
void attendrePartout();

// Joins the workers (the next reglerFils above 1 starts them again).
void arreterFils();
