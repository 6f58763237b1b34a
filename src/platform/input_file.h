#pragma once
// Opening a file to be read so that nothing waits on what stands at the name: the name is
// looked at first, and only a plain file is opened, without blocking, so that a FIFO swapped in
// meanwhile cannot hang the program either. Device nodes are never opened (opening one may
// act on the device).

#include <string>

enum class InputKind {
    plain,    ///< opened
    missing,  ///< nothing at the name
    folder,
    fifo,
    socket,
    device,        ///< a character or block device node
    linkLoop,      ///< symbolic links that lead back to themselves
    danglingLink,  ///< a symbolic link to a name where nothing stands
    unopenable,    ///< any other failure; `error` says which
};

struct InputFile {
    int fd = -1;  ///< open for reading when `kind` is plain; the caller closes it
    InputKind kind = InputKind::unopenable;
    int error = 0;  ///< the errno of the failure, for missing and unopenable
};

InputFile openInputFile(const std::string& path);

/// The kind of what stands at a name, from its mode (stat's st_mode).
InputKind inputKindOfMode(unsigned mode);

/// Why a name of that kind is not read, as "is a FIFO, not a file"; empty for plain, missing
/// and unopenable, whose reason is their errno.
std::string notAFileReason(InputKind kind);
