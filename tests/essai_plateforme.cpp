// essai_plateforme.cpp: the calls of plateforme.hpp in a process of their
// own, on Linux and (cross-compiled, under Wine) on Windows. Its standard
// input is a pipe into which a line comes 3 s after the start and that
// closes a second later: waiting input is seen only once it is there, and
// again at the end of input; the line reads whole. Its standard output gets
// "ligne\n" through ecrireSortie, which tests/essai-plateforme.sh compares
// byte for byte (no CR on Windows). The checks go to stderr, then
// "N passed, M failed"; exit 0 when all passed.
//
// On Linux the shell's pipe is that pipe. On Windows the program makes it
// itself, a Windows pipe as a GUI makes one (Wine cannot peek into the Unix
// pipe a Linux shell hands it), and runs itself on it with --enfant.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "plateforme.hpp"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#endif

namespace {

int reussis = 0, rates = 0;

// Counts and reports one check.
void verifier(bool vrai, const char* quoi)
{
    (vrai ? reussis : rates)++;
    std::fprintf(stderr, "%s %s\n", vrai ? "ok  " : "FAIL", quoi);
}

// Waits up to 10 s for input to be available.
bool attendreEntree()
{
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < fin) {
        if (entreeDisponible()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

#ifdef _WIN32
// Runs this program with --enfant on a pipe of its own, writes the line into
// it after 3 s and closes it a second later; returns the child's status.
int lancerEnfant()
{
    SECURITY_ATTRIBUTES heritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE lecture = nullptr, ecriture = nullptr;
    if (!CreatePipe(&lecture, &ecriture, &heritable, 0)) return 2;
    SetHandleInformation(ecriture, HANDLE_FLAG_INHERIT, 0);
    char chemin[MAX_PATH];
    GetModuleFileNameA(nullptr, chemin, MAX_PATH);
    std::string ligne = std::string("\"") + chemin + "\" --enfant";
    STARTUPINFOA depart{};
    depart.cb = sizeof depart;
    depart.dwFlags = STARTF_USESTDHANDLES;
    depart.hStdInput = lecture;
    depart.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    depart.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION enfant{};
    if (!CreateProcessA(nullptr, ligne.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &depart, &enfant))
        return 2;
    CloseHandle(lecture);
    Sleep(3000);
    DWORD ecrits = 0;
    WriteFile(ecriture, "x\n", 2, &ecrits, nullptr);
    Sleep(1000);
    CloseHandle(ecriture);
    WaitForSingleObject(enfant.hProcess, INFINITE);
    DWORD code = 2;
    GetExitCodeProcess(enfant.hProcess, &code);
    return static_cast<int>(code);
}
#endif

}  // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    if (argc < 2 || std::strcmp(argv[1], "--enfant") != 0) return lancerEnfant();
#else
    (void)argc;
    (void)argv;
#endif
    preparerProcessus();
    std::setvbuf(stdin, nullptr, _IONBF, 0);  // as the command loop reads it
    verifier(!entreeDisponible(), "no input waits before the line is written");
    verifier(attendreEntree(), "input waits once the line is written");
    char ligne[128] = {};
    verifier(std::fgets(ligne, sizeof ligne, stdin) != nullptr && std::strcmp(ligne, "x\n") == 0,
             "the line reads whole, without a CR");
    verifier(attendreEntree(), "the end of input is seen as input that does not wait");
    verifier(std::fgets(ligne, sizeof ligne, stdin) == nullptr, "then reading ends");
    verifier(identifiantProcessus() != 0, "a process id");
    const std::uint64_t avant = horlogeFine();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    verifier(horlogeFine() > avant + 1000000, "the fine clock moves by the millisecond");
    const char* texte = "ligne\n";
    ecrireSortie(texte, std::strlen(texte));
    std::fprintf(stderr, "%d passed, %d failed\n", reussis, rates);
    return rates == 0 ? 0 : 1;
}
