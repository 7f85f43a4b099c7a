// moteur.hpp: runs the real engine binary as a GUI does, through pipes, in a
// fresh temporary working directory, for transcript tests.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

// Path of the engine binary under test.
std::string cheminMoteur();

// What a finished run of the engine left behind.
struct sortieMoteur {
    std::string sortie;   // everything written to stdout
    std::string erreurs;  // everything written to stderr
    std::string journal;  // the log file it wrote, empty when none
    int code = -1;        // exit status, or -1 when it did not exit in time
    bool expire = false;  // true when it had to be killed
};

// Feeds a whole input to a new engine, closes its input and waits for it to
// end (killing it after delai); returns its output and its log.
sortieMoteur lancerMoteur(const std::string& entree,
                          std::chrono::milliseconds delai = std::chrono::seconds(30));

// A running engine driven line by line. Owns the child process, its pipes and
// its temporary directory; the destructor kills and reaps whatever is left.
class sessionMoteur {
public:
    // Starts the engine in a new temporary directory (or in dossier if given).
    // avantExec, if given, runs in the child process just before the engine
    // is executed (in its working directory): to set limits, drop rights.
    explicit sessionMoteur(const std::string& dossier = "", std::function<void()> avantExec = {});
    ~sessionMoteur();
    sessionMoteur(const sessionMoteur&) = delete;
    sessionMoteur& operator=(const sessionMoteur&) = delete;

    // Writes one line (a line feed is added) to the engine's input.
    void envoyer(const std::string& ligne);
    // Writes raw bytes to the engine's input.
    void envoyerBrut(const std::string& octets);
    // Waits until a whole stdout line starts with prefixe; returns it, or ""
    // on timeout or end of output.
    std::string attendreLigne(const std::string& prefixe,
                              std::chrono::milliseconds delai = std::chrono::seconds(30));
    // Closes the engine's input and waits for it to exit; returns the exit
    // status, or -1 after killing it at the end of delai.
    int fermer(std::chrono::milliseconds delai = std::chrono::seconds(30));
    // Everything the engine has written to stdout so far (read so far).
    const std::string& sortie() const { return sortie_; }
    // Everything the engine has written to stderr so far (read so far).
    const std::string& erreurs() const { return erreurs_; }
    // Reads whatever stdout holds now without waiting longer than delai.
    void lireDisponible(std::chrono::milliseconds delai = std::chrono::milliseconds(0));
    // The log file as it stands now.
    std::string journal() const;
    const std::string& dossier() const { return dossier_; }
    pid_t pid() const { return pid_; }

private:
    bool lireUnPeu(std::chrono::milliseconds delai);
    std::string dossier_;
    bool dossierTemporaire_ = false;
    pid_t pid_ = -1;
    int entree_ = -1;
    int sortieFd_ = -1;
    int erreursFd_ = -1;
    std::string sortie_;
    std::string erreurs_;
    std::size_t lu_ = 0;  // how far attendreLigne has looked
    int code_ = -1;
};

// Returns the text of a file, empty when it cannot be read.
std::string lireFichier(const std::string& chemin);
