// libc's file calls, passed to the port stand-in for its own paths and descriptors and
// to libc (the next definition: a sanitizer's interceptor, then libc itself) for all others.
// Linked into a program these definitions come before libc's; preloaded they do as well.
// A sanitizer runtime must still be first of all in LD_PRELOAD: its interceptors then call
// these, and these call libc.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

#include "standin/port_standin.h"

// C linkage keeps the plain symbol names that callers of libc bind to, and default visibility
// keeps them exported even in a build that hides symbols.
#define RV417K_STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// RTLD_NEXT starts the search after the object that holds this code. An ordinary lookup could find
// the definitions below again and recurse without end.
template <class F>
F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

using OpenFn = int (*)(const char*, int, ...);
using OpenAtFn = int (*)(int, const char*, int, ...);
using CloseFn = int (*)(int);
using IoctlFn = int (*)(int, unsigned long, ...);
using StatFn = int (*)(const char*, void*);
using FstatatFn = int (*)(int, const char*, void*, int);
using AccessFn = int (*)(const char*, int);
using FaccessatFn = int (*)(int, const char*, int, int);

// Null means that libc takes the call. A null path goes that way too, so ownsPath never sees one.
PortStandin* forPath(const char* path) {
    PortStandin* s = activeStandin();
    return s && path && s->ownsPath(path) ? s : nullptr;
}

// A relative path under a real dirfd can't be compared as text with a configured path, so it goes
// to libc. An absolute path makes dirfd irrelevant: openat(7, "/dev/parport0") is checked,
// openat(7, "parport0") is not.
PortStandin* forPathAt(int dirfd, const char* path) {
    if (!path || (dirfd != AT_FDCWD && path[0] != '/')) return nullptr;
    return forPath(path);
}

PortStandin* forFd(int fd) {
    PortStandin* s = activeStandin();
    return s && s->ownsFd(fd) ? s : nullptr;
}

// Callers pass a mode only with O_CREAT or O_TMPFILE, and reading an argument that was not passed
// is undefined. O_TMPFILE contains the O_DIRECTORY bit, so all its bits are compared; a plain test
// for non-zero would take an ordinary directory open for one.
unsigned modeOf(int flags, va_list ap) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(ap, unsigned) : 0;
}

int openVia(const char* name, const char* path, int flags, unsigned mode) {
    if (PortStandin* s = forPath(path)) return s->open(path, flags);
    // Both are looked up on the first call that gets this far and kept, whichever name that call
    // came in by.
    static const OpenFn real = next<OpenFn>("open");
    static const OpenFn real64 = next<OpenFn>("open64");
    // Index 4 is the terminator in "open" and the '6' in "open64".
    return (name[4] == '6' ? real64 : real)(path, flags, mode);
}

int openAtVia(const char* name, int dirfd, const char* path, int flags, unsigned mode) {
    // dirfd can be dropped: forPathAt accepts only absolute paths and those relative to the
    // working directory.
    if (PortStandin* s = forPathAt(dirfd, path)) return s->open(path, flags);
    static const OpenAtFn real = next<OpenAtFn>("openat");
    static const OpenAtFn real64 = next<OpenAtFn>("openat64");
    return (name[6] == '6' ? real64 : real)(dirfd, path, flags, mode);
}

int statVia(const char* name, const char* path, void* buf) {
    if (PortStandin* s = forPath(path)) return s->stat(path, buf);
    // Looked up on every call because four names share this helper; a static would keep the first
    // one for all of them.
    return next<StatFn>(name)(path, buf);
}

int fstatatVia(const char* name, int dirfd, const char* path, void* buf, int flags) {
    if (PortStandin* s = forPathAt(dirfd, path)) return s->stat(path, buf);
    return next<FstatatFn>(name)(dirfd, path, buf, flags);
}

}  // namespace

int realOpen(const char* path, int flags, unsigned mode) {
    static const OpenFn real = next<OpenFn>("open");
    return real(path, flags, mode);
}

int realClose(int fd) {
    static const CloseFn real = next<CloseFn>("close");
    return real(fd);
}

RV417K_STANDIN_EXPORT int open(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    // The mode has to be taken out here, since only the variadic function itself can start the
    // list.
    const unsigned mode = modeOf(flags, ap);
    va_end(ap);
    return openVia("open", path, flags, mode);
}

RV417K_STANDIN_EXPORT int open64(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const unsigned mode = modeOf(flags, ap);
    va_end(ap);
    return openVia("open64", path, flags, mode);
}

RV417K_STANDIN_EXPORT int openat(int dirfd, const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const unsigned mode = modeOf(flags, ap);
    va_end(ap);
    return openAtVia("openat", dirfd, path, flags, mode);
}

RV417K_STANDIN_EXPORT int openat64(int dirfd, const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const unsigned mode = modeOf(flags, ap);
    va_end(ap);
    return openAtVia("openat64", dirfd, path, flags, mode);
}

// What open becomes in a program built with _FORTIFY_SOURCE.
RV417K_STANDIN_EXPORT int __open_2(const char* path, int flags) {
    // This entry point takes no mode, so there is none to read and 0 goes on.
    return openVia("open", path, flags, 0);
}

RV417K_STANDIN_EXPORT int __open64_2(const char* path, int flags) {
    return openVia("open64", path, flags, 0);
}

RV417K_STANDIN_EXPORT int close(int fd) {
    if (PortStandin* s = forFd(fd)) return s->close(fd);
    return realClose(fd);
}

// noexcept repeats glibc's own declaration, and a mismatch would not compile. open and close are
// declared without it, being cancellation points.
RV417K_STANDIN_EXPORT int ioctl(int fd, unsigned long request, ...) noexcept {
    va_list ap;
    va_start(ap, request);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    if (PortStandin* s = forFd(fd)) return s->ioctl(fd, request, arg);
    static const IoctlFn real = next<IoctlFn>("ioctl");
    return real(fd, request, arg);
}

// The buffer travels as void* from here, which lets the stat and stat64 forms share one helper.
RV417K_STANDIN_EXPORT int stat(const char* path, struct stat* buf) noexcept {
    return statVia("stat", path, buf);
}

RV417K_STANDIN_EXPORT int stat64(const char* path, struct stat64* buf) noexcept {
    return statVia("stat64", path, buf);
}

RV417K_STANDIN_EXPORT int lstat(const char* path, struct stat* buf) noexcept {
    return statVia("lstat", path, buf);
}

RV417K_STANDIN_EXPORT int lstat64(const char* path, struct stat64* buf) noexcept {
    return statVia("lstat64", path, buf);
}

RV417K_STANDIN_EXPORT int fstatat(int dirfd, const char* path, struct stat* buf, int flags) noexcept {
    return fstatatVia("fstatat", dirfd, path, buf, flags);
}

RV417K_STANDIN_EXPORT int fstatat64(int dirfd, const char* path, struct stat64* buf, int flags) noexcept {
    return fstatatVia("fstatat64", dirfd, path, buf, flags);
}

RV417K_STANDIN_EXPORT int access(const char* path, int mode) noexcept {
    if (PortStandin* s = forPath(path)) return s->access(path, mode);
    static const AccessFn real = next<AccessFn>("access");
    return real(path, mode);
}

RV417K_STANDIN_EXPORT int faccessat(int dirfd, const char* path, int mode, int flags) noexcept {
    // As with fstatat, the flags reach libc only.
    if (PortStandin* s = forPathAt(dirfd, path)) return s->access(path, mode);
    static const FaccessatFn real = next<FaccessatFn>("faccessat");
    return real(dirfd, path, mode, flags);
}
