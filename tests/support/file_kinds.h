#pragma once
// What may stand at a file's name, made on demand: the table that every input and output of
// both programs is tried against.

#include <span>
#include <string>

enum class FileKind {
    plain,
    missing,
    folder,
    fifo,
    socket,
    device,  ///< /dev/null itself, since making a device node needs root
    linkLoop,
    danglingLink,
    linkToPlain,
    linkToFolder,
    linkToFifo,
    linkToSocket,
    linkToDevice,
};

struct FileKindCase {
    const char* label;
    FileKind kind;
};

std::span<const FileKindCase> fileKinds();

/// Puts a thing of `kind` at `path` (a plain file holds `content`; a link's target is made
/// beside it) and returns the name to give the program: `path`, or /dev/null for a device.
std::string plantFileKind(FileKind kind, const std::string& path, const std::string& content);

/// The kind a link leads to, or the kind itself.
FileKind linkedKind(FileKind kind);
bool isLink(FileKind kind);
/// What both programs say of a name of that kind that is not a file to read or write ("is a
/// FIFO, not a file"); empty for a plain file and nothing.
std::string notAFileText(FileKind kind);
/// True for the kinds that can stand at any name (all but the device itself).
bool plantableAtAnyName(FileKind kind);
