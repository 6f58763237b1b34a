#pragma once
// Image files: exactly 256 bytes in the pager's layout. Every file the tool writes is
// written atomically (platform/file_replace.h): never through a device node, FIFO, socket or
// folder, through a symbolic link to the file it names, and a write-protected file only when
// forced.

#include <span>
#include <string>

#include "codeplug/codeplug_image.h"

/// False, with the reason, when the file cannot be read or is not 256 bytes long.
bool loadImageFile(const std::string& path, CodeplugImage* image, std::string* err);
bool loadTextFile(const std::string& path, std::string* text, std::string* err);
/// The bytes of a file of at most `limit` bytes; one more when it is longer.
bool loadFileBytes(const std::string& path, std::size_t limit, std::string* bytes, std::string* err);

/// Replaces (or creates) `path` with the bytes, so that a reader sees either the old file
/// or the whole new one, also after a crash. An existing file keeps its permissions.
bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, bool force,
                         std::string* err);
/// As above, but never replaces an existing file: false with `*exists` set when `path` is
/// already there.
bool createFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, bool* exists,
                          std::string* err);
bool writeImageFile(const std::string& path, const CodeplugImage& image, bool force, std::string* err);
