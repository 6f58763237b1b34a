#pragma once
// The file calls the title files and the file browser need: a search of the current
// directory, a change of directory, and files opened, read, created, written and closed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

/// Attribute bits of a search result, as DOS reports them.
constexpr std::uint8_t kFileAttrDirectory = 0x10;

/// One result of a directory search. Names here and in every call are in code page 437,
/// as the screen shows them.
struct FoundEntry {
    std::array<char, 13> name{};  ///< up to 12 characters, zero-terminated
    std::uint8_t attributes = 0;
};

using FileHandle = int;

struct FileSystem {
    virtual ~FileSystem() = default;

    /// Starts a search of the current directory. The pattern is "*.*" (every name) or
    /// "*.EXT" (names ending in ".EXT", without regard to case); the attribute mask holds
    /// kFileAttrDirectory when subdirectories are wanted besides ordinary files. Results
    /// come directories first, "." and ".." at their head, then files, each group in name
    /// order; names longer than 12 characters, or with a character code page 437 has no
    /// code for, are not reported. False when nothing matches or the directory cannot be
    /// read.
    virtual bool findFirst(const char* pattern, std::uint8_t attributeMask, FoundEntry* found) = 0;
    /// The next result of the last findFirst; false when there is none.
    virtual bool findNext(FoundEntry* found) = 0;

    /// Changes the current directory by a name relative to it ("..", a subdirectory).
    virtual bool changeDirectory(const char* name, std::string* err) = 0;

    /// Opens an ordinary file for reading. A name that matches an existing file without
    /// regard to case opens that file.
    virtual bool openFile(const char* name, FileHandle* file, std::string* err) = 0;
    /// Reads until the buffer is full or the file ends; `got` is the number of bytes read.
    virtual bool readFile(FileHandle file, std::span<std::uint8_t> buffer, std::size_t* got,
                          std::string* err) = 0;
    /// Creates a file to be written. An existing file of that name (matched without regard
    /// to case) is replaced only when closeFile succeeds; until then it stays as it was.
    virtual bool createFile(const char* name, FileHandle* file, std::string* err) = 0;
    /// Writes all the bytes, or reports failure.
    virtual bool writeFile(FileHandle file, std::span<const std::uint8_t> bytes, std::string* err) = 0;
    /// Closes a file. For a created file this makes its bytes durable and puts it in place of
    /// any file it replaces; on failure nothing is replaced and the new bytes are gone.
    virtual bool closeFile(FileHandle file, std::string* err) = 0;
    /// Gives up a created file: it is removed and any file it would have replaced is kept.
    /// For a file opened for reading this is closeFile.
    virtual void discardFile(FileHandle file) = 0;
};
