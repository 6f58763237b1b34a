#pragma once
// A fresh folder under /tmp, the one way a test makes a folder of its own: the current
// directory while it lives, unless it is made aside. The former current directory comes back
// and the folder goes, with everything in it, at the end.

#include <string>
#include <string_view>

class ScratchFolder {
  public:
    /// Whether the folder becomes the current directory while it lives.
    enum class Place { currentDirectory, aside };

    explicit ScratchFolder(Place place = Place::currentDirectory);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    /// Absolute path of the folder.
    const std::string& path() const { return path_; }
    /// Absolute path of a name in the folder.
    std::string path(const std::string& name) const { return path_ + "/" + name; }
    /// Writes a file (relative to the current directory, or absolute) with these bytes.
    static void writeFile(const std::string& name, std::string_view bytes);
    /// The bytes of a file; empty when it cannot be read.
    static std::string readFile(const std::string& name);
    static void makeDirectory(const std::string& name);
    /// The names in a folder other than "." and "..", sorted.
    static std::string listNames(const std::string& folder = ".");
    /// The current directory.
    static std::string currentDirectory();

  private:
    std::string path_;
    std::string former_;  ///< empty when the folder was made aside
};
