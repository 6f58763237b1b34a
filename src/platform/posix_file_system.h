#pragma once
// The file calls on POSIX: directory search with readdir, replacement of a file as
// platform/file_replace.h does it. Names are UTF-8 on the disk and code page 437 to the caller.

#include <string>
#include <vector>

#include "platform/file_replace.h"
#include "platform/file_system.h"

class PosixFileSystem final : public FileSystem {
  public:
    PosixFileSystem() = default;
    PosixFileSystem(const PosixFileSystem&) = delete;
    PosixFileSystem& operator=(const PosixFileSystem&) = delete;
    ~PosixFileSystem() override;

    bool findFirst(const char* pattern, std::uint8_t attributeMask, FoundEntry* found) override;
    bool findNext(FoundEntry* found) override;
    bool changeDirectory(const char* name, std::string* err) override;
    bool openFile(const char* name, FileHandle* file, std::string* err) override;
    bool readFile(FileHandle file, std::span<std::uint8_t> buffer, std::size_t* got,
                  std::string* err) override;
    bool createFile(const char* name, FileHandle* file, std::string* err) override;
    bool writeFile(FileHandle file, std::span<const std::uint8_t> bytes, std::string* err) override;
    bool closeFile(FileHandle file, std::string* err) override;
    void discardFile(FileHandle file) override;

  private:
    /// A created file: written under a temporary name until closeFile puts it in place.
    Replacement* findCreated(FileHandle file);
    /// "." and ".." of a current directory that cannot be listed.
    void reportParentsOfUnreadable();

    std::vector<FoundEntry> results_;
    std::size_t next_ = 0;
    std::vector<Replacement> created_;
};
