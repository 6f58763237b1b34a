/*
 * Defines renameat and linkat with default visibility, so that the program's own calls reach these
 * before the C library's. Each runs the hook if one is set, then hands its arguments unchanged to
 * the next definition, looked up once with dlsym; renameat may first stop for good when the
 * environment asks for it.
 */
#include "standin/save_pause.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

#define RV417K_STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using RenameAtFn = int (*)(int, const char*, int, const char*);
using LinkAtFn = int (*)(int, const char*, int, const char*, int);

// Built at first use, so it is ready even for a call made while other statics are still being set
// up.
SaveHook& hook() {
    static SaveHook h;
    return h;
}

// A preloaded program told to: it says it is here, then waits to be killed.
void pauseWhenAsked() {
    const char* marker = std::getenv("RV417K_STANDIN_PAUSE_AT_RENAME");
    if (!marker || !*marker) return;
    const int fd = ::open(marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    // pause returns after a handled signal, hence the loop.
    for (;;) ::pause();
}

}  // namespace

void setSaveHook(SaveHook h) {
    hook() = std::move(h);
}

RV417K_STANDIN_EXPORT int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    if (hook()) hook()(SaveCall::rename, toFolder, to);
    pauseWhenAsked();
    // RTLD_NEXT skips this definition; finding it again would recurse.
    static const auto real = reinterpret_cast<RenameAtFn>(::dlsym(RTLD_NEXT, "renameat"));
    return real(fromFolder, from, toFolder, to);
}

RV417K_STANDIN_EXPORT int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    if (hook()) hook()(SaveCall::link, toFolder, to);
    static const auto real = reinterpret_cast<LinkAtFn>(::dlsym(RTLD_NEXT, "linkat"));
    return real(fromFolder, from, toFolder, to, flags);
}
