#include "files/title_file.h"

#include <cassert>
#include <span>

#include "files/file_browser.h"
#include "platform/file_system.h"
#include "screen/popup_windows.h"
#include "screen/text_block.h"

namespace {
constexpr std::size_t kTitleBytes = kPowerOnTextLength;
constexpr std::uint8_t kFileEnd[] = {0x0D, 0x0A, 0x1A};
static_assert(kTitleBytes + sizeof kFileEnd == BrowserState::kTitleFileBytes);

// The message box of the title files stands where the read box does and uses its area.
inline constexpr const PopupGeometry& kUnworkableBox = popupGeometry(PopupKind::readBox);
inline constexpr auto kUnworkableText =
    textBlock<36>("************************************", "Warning: This file is unworkable.",
                  "         any key to exit.", "************************************");
static_assert(kUnworkableText.rows == kUnworkableBox.rows && kUnworkableText.width == kUnworkableBox.cols);

// The bytes up to the first one that is not taken replace the title; the rest of the 14
// positions become blanks. When not even the first byte is taken the title stays.
void takeTitle(CodeplugImage& image, std::span<const std::uint8_t> bytes) {
    std::size_t taken = 0;
    while (taken < bytes.size() && takenByLoad(bytes[taken])) ++taken;
    if (taken == 0) return;
    for (std::size_t i = 0; i < kTitleBytes; ++i)
        image[kOffPowerOnText + static_cast<int>(i)] = i < taken ? bytes[i] : ' ';
}
}  // namespace

bool takenByLoad(std::uint8_t c) {
    return (c >= 0x20 && c <= 0x7D) || (c >= 0xA1 && c <= 0xFE);
}

void saveTitleFile(App& app, const char* name) {
    FileSystem* fs = app.platform.files;
    assert(fs);
    auto& buffer = app.browser.fileBuffer;
    for (std::size_t i = 0; i < kTitleBytes; ++i)
        buffer[i] = app.working[kOffPowerOnText + static_cast<int>(i)];
    for (std::size_t i = 0; i < sizeof kFileEnd; ++i) buffer[kTitleBytes + i] = kFileEnd[i];

    FileHandle file = -1;
    if (!fs->createFile(name, &file, nullptr)) return showUnworkableBox(app);
    if (!fs->writeFile(file, buffer, nullptr)) {
        fs->discardFile(file);
        return showUnworkableBox(app);
    }
    // Only a close that succeeds puts the new file in place of the old one.
    if (!fs->closeFile(file, nullptr)) return showUnworkableBox(app);
    closeFileBrowser(app);
}

void loadTitleFile(App& app, const char* name) {
    FileSystem* fs = app.platform.files;
    assert(fs);
    auto& buffer = app.browser.fileBuffer;
    FileHandle file = -1;
    if (!fs->openFile(name, &file, nullptr)) return showUnworkableBox(app);
    std::size_t got = 0;
    const bool read = fs->readFile(file, std::span(buffer).first(kTitleBytes), &got, nullptr);
    fs->closeFile(file, nullptr);
    const auto bytes = std::span<const std::uint8_t>(buffer).first(got);
    if (!read || got == 0) return showUnworkableBox(app);
    takeTitle(app.working, bytes);
    closeFileBrowser(app);
}

void showUnworkableBox(App& app) {
    saveReadBoxArea(app.screen, app.areas);
    drawPopup(app.screen, PopupKind::readBox, kUnworkableText.cells);
    app.focus.handler = unworkableBoxKeys;
}

void unworkableBoxKeys(App& app, Key) {
    restoreReadBoxArea(app.screen, app.areas);
    closeFileBrowser(app);
}
