#pragma once
// What the fuzz targets share: the seed corpus each target writes for itself, the check that
// stops a run at a broken property, and the scratch folder of the targets that touch files.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// The bytes libFuzzer hands a target, as text.
inline std::string_view asText(std::span<const std::uint8_t> data) {
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

/// For LLVMFuzzerInitialize: with `--seeds=DIR` among the arguments (libFuzzer ignores flags
/// that begin with "--"), writes each seed into DIR as its own file and exits.
void writeSeedsIfAsked(int argc, char** argv, const std::vector<std::string>& seeds);

/// A broken property: prints what and aborts, so that libFuzzer keeps the input that did it.
[[noreturn]] void fuzzFailure(const char* what, const std::string& detail = {});
#define FUZZ_CHECK(condition, ...) \
    ((condition) ? void(0) : fuzzFailure("check failed: " #condition, std::string(__VA_ARGS__)))

/// Makes a fresh folder under TMPDIR (else /dev/shm, else /tmp) for the target's files; it is
/// removed when the run ends normally.
void makeScratchFolder(const char* target);
/// Within its scope the scratch folder is the current folder, so that names from the input
/// land there and nowhere else. Outside it the folder libFuzzer started in is, for the corpus
/// and findings it names.
struct InScratchFolder {
    InScratchFolder();
    ~InScratchFolder();
    InScratchFolder(const InScratchFolder&) = delete;
    InScratchFolder& operator=(const InScratchFolder&) = delete;
};
/// The names in the current folder, sorted.
std::vector<std::string> folderNames();
/// Removes every file in the current folder.
void clearFolder();
