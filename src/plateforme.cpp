// plateforme.cpp: the Linux (POSIX) and Windows bodies of the calls of
// plateforme.hpp, one #if apart.
#include "plateforme.hpp"

#include <chrono>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#else
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

#ifdef _WIN32

void preparerProcessus()
{
    // Windows has no SIGPIPE: a write to a closed pipe fails and is ignored.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

void ecrireSortie(const char* texte, std::size_t n)
{
    while (n > 0) {
        const unsigned morceau = n > 65536 ? 65536u : static_cast<unsigned>(n);
        const int ecrit = _write(1, texte, morceau);
        if (ecrit <= 0) return;
        texte += ecrit;
        n -= static_cast<std::size_t>(ecrit);
    }
}

// A pipe (what a GUI gives) is peeked at; one that cannot be peeked (ended,
// or a Unix pipe that Wine hands over) counts as input, so that a search on
// this thread stops for the read rather than run on deaf. A console waits on
// its input events; a file never makes a read wait.
bool entreeDisponible()
{
    HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
    switch (GetFileType(h)) {
        case FILE_TYPE_PIPE: {
            DWORD octets = 0;
            if (!PeekNamedPipe(h, nullptr, 0, nullptr, &octets, nullptr)) return true;
            return octets > 0;
        }
        case FILE_TYPE_CHAR:
            return WaitForSingleObject(h, 0) == WAIT_OBJECT_0;
        default:
            return true;
    }
}

std::uint32_t identifiantProcessus() { return static_cast<std::uint32_t>(GetCurrentProcessId()); }

#else

void preparerProcessus() { std::signal(SIGPIPE, SIG_IGN); }

void ecrireSortie(const char* texte, std::size_t n)
{
    while (n > 0) {
        const ssize_t ecrit = ::write(STDOUT_FILENO, texte, n);
        if (ecrit < 0) {
            if (errno == EINTR) continue;
            return;
        }
        texte += ecrit;
        n -= static_cast<std::size_t>(ecrit);
    }
}

bool entreeDisponible()
{
    pollfd f{STDIN_FILENO, POLLIN, 0};
    return ::poll(&f, 1, 0) > 0;
}

std::uint32_t identifiantProcessus() { return static_cast<std::uint32_t>(::getpid()); }

#endif

std::uint64_t horlogeFine()
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return static_cast<std::uint64_t>(ns.count());
}
