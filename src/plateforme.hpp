// plateforme.hpp: what differs between Linux and Windows, behind one set of
// calls: preparing the process's standard streams, writing to standard
// output, looking whether input waits, and the process id and fine clock the
// seed is made from.
#pragma once

#include <cstddef>
#include <cstdint>

// Prepares the process for a session: a closed interface pipe must not kill
// the engine (POSIX: SIGPIPE ignored), and standard input and output carry
// bytes as they are (Windows: binary mode, so no CR is added or dropped).
void preparerProcessus();

// Writes all n bytes of texte to standard output, again after a partial
// write; gives up silently on an error.
void ecrireSortie(const char* texte, std::size_t n);

// True when a read of standard input would not wait: a byte waits there, or
// the input has ended.
bool entreeDisponible();

// The id of this process.
std::uint32_t identifiantProcessus();

// The calendar time in nanoseconds since 1970, as finely as the system keeps it.
std::uint64_t horlogeFine();
