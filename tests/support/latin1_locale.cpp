/*
 * Runs localedef directly, without a shell, and waits for it to compile the locale into the
 * folder. A failed start, a failed wait and a non-zero exit all end in the same reason and an
 * empty name.
 */
#include "support/latin1_locale.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <vector>

extern char** environ;

std::string makeLatin1Locale(const std::string& folder, std::string* why) {
    const std::string name = "en_US.ISO-8859-1";
    const std::string target = folder + "/" + name;
    std::vector<std::string> args{"localedef", "-i", "en_US", "-f", "ISO-8859-1", target};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must stay unchanged until the spawn is
    // done.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // rc is tested first because pid means nothing after a failed spawn: waitpid with -1 would
    // take any child.
    if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *why = "localedef cannot make " + name + " (the locales package's sources)";
        return {};
    }
    return name;
}
