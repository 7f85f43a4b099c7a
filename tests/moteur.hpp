// moteur.hpp: the one driver of the real engine binary in the tests. It runs
// the binary as a GUI does, its input through a pipe, in a working directory
// of its own (a fresh temporary one unless told), and reads its output back
// through pipes or, when asked, from files: line by line in a session, or a
// whole input at once or line by line with pauses. The binary may be another
// build of the engine started through a launcher (orvanelle.exe under Wine):
// see cheminMoteur and lanceurMoteur.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Path of the engine binary under test: ORVANELLE_MOTEUR from the
// environment when set, else the one the tests were configured with.
std::string cheminMoteur();

// The program that starts the engine binary (the binary's path its first
// argument), empty when the binary runs by itself: ORVANELLE_LANCEUR from the
// environment when set, else the one the tests were configured with.
std::string lanceurMoteur();

// Returns the text of a file, empty when it cannot be read.
std::string lireFichier(const std::string& chemin);

// A new temporary directory, removed with everything in it at the end of scope.
struct dossierTemporaire {
    std::string chemin;  // empty when the directory could not be made

    // Makes the directory.
    dossierTemporaire();
    // Removes it, giving back the write permission a test may have taken away.
    ~dossierTemporaire();
    dossierTemporaire(const dossierTemporaire&) = delete;
    dossierTemporaire& operator=(const dossierTemporaire&) = delete;
};

// How the engine is started.
struct reglageMoteur {
    std::string dossier;  // working directory; empty: a fresh temporary one
    // stdout and stderr go into files of a directory of their own rather than
    // into pipes, so that the engine never waits for a reader whatever it prints
    bool sortiesEnFichiers = false;
    // runs in the child process just before the engine is executed (in its
    // working directory): to set limits, drop rights
    std::function<void()> avantExec;
    std::vector<std::string> arguments;  // the engine's command-line arguments
};

// Returns the settings of an engine that works in dossier (a fresh temporary
// directory when empty) with its stdout and stderr going into files.
reglageMoteur enFichiers(const std::string& dossier = "");

// One line of input and the pause before it is written.
struct ligneRythmee {
    std::string ligne;
    std::chrono::milliseconds pause{0};
};

// What a finished run of the engine left behind.
struct sortieMoteur {
    std::string sortie;   // everything written to stdout
    std::string erreurs;  // everything written to stderr
    std::string journal;  // the log file it wrote, empty when none
    int code = -1;        // exit status, or -1 when it did not exit in time
    bool expire = false;  // true when it had to be killed
    double secondes = 0;  // from the start to the exit
};

// Feeds a whole input to a new engine at once, closes its input and waits for
// it to end (killing it after delai); returns its output and its log.
sortieMoteur lancerMoteur(const std::string& entree, std::chrono::milliseconds delai = std::chrono::seconds(30),
                          const reglageMoteur& reglage = {});
// The same with the input written line by line (a line feed added to each),
// each line after its pause; delai counts from the start, and no line is
// written after it or once the engine no longer reads.
sortieMoteur lancerMoteur(const std::vector<ligneRythmee>& lignes,
                          std::chrono::milliseconds delai = std::chrono::seconds(30),
                          const reglageMoteur& reglage = {});

// A running engine driven line by line. Owns the child process, its pipes,
// its output files and its temporary directories; the destructor kills and
// reaps whatever is left.
class sessionMoteur {
public:
    // Starts the engine as reglage says.
    explicit sessionMoteur(const reglageMoteur& reglage);
    // Starts the engine in a new temporary directory (or in dossier if given),
    // its output through pipes, avantExec run in the child as in reglageMoteur.
    explicit sessionMoteur(const std::string& dossier = "", std::function<void()> avantExec = {});
    ~sessionMoteur();
    sessionMoteur(const sessionMoteur&) = delete;
    sessionMoteur& operator=(const sessionMoteur&) = delete;

    // Writes one line (a line feed is added) to the engine's input; false once
    // the engine no longer reads it.
    bool envoyer(const std::string& ligne);
    // Writes raw bytes to the engine's input; false once the engine no longer
    // reads it.
    bool envoyerBrut(const std::string& octets);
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
    // Reads what the engine writes during delai, returning early once its
    // output has ended.
    void lireDisponible(std::chrono::milliseconds delai = std::chrono::milliseconds(0));
    // The log file as it stands now.
    std::string journal() const;
    const std::string& dossier() const { return dossier_; }
    pid_t pid() const { return pid_; }

private:
    bool lireUnPeu(std::chrono::milliseconds delai);
    bool recolter(bool attendre);
    std::unique_ptr<dossierTemporaire> travail_;  // the working directory when it is a temporary one
    std::unique_ptr<dossierTemporaire> flux_;     // where the output files live, when there are some
    std::string dossier_;
    bool fichiers_ = false;
    pid_t pid_ = -1;
    int entree_ = -1;
    int sortieFd_ = -1;
    int erreursFd_ = -1;
    std::string sortie_;
    std::string erreurs_;
    std::size_t lu_ = 0;  // how far attendreLigne has looked
    bool recolte_ = false;  // the child has been reaped
    int code_ = -1;         // its exit status once reaped, -1 when it was killed
};

// ---- driving a session line by line

// Reads the next board dump from a session's stdout (skipping the lines
// before its head) and returns its sixteen lines, line feeds included; empty
// when none comes.
std::string lireTableau(sessionMoteur& s);

// Sends "ping n" and waits for its answer; false on timeout.
bool synchroniserSession(sessionMoteur& s, int n);
