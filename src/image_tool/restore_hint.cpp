/*
 * Builds a command line that can be pasted into a shell, with the file name written so that it is
 * read as an operand.
 */
#include "image_tool/restore_hint.h"

#include "charset/control_escape.h"
#include "settings/number_text.h"

std::string operandWord(std::string_view file) {
    // The length test leaves a lone "-" alone; "-a.bin" becomes "./-a.bin".
    if (file.size() > 1 && file[0] == '-') return shellQuoted("./" + std::string(file));
    // Two slashes name the same file, and no switch starts so.
    if (isLinkSwitchWord(file)) return shellQuoted("/" + std::string(file));
    return shellQuoted(file);
}

std::string writeCommandLine(const LinkSwitches& link, const std::string& file, std::uint32_t serial) {
    return "rv417k-image write --force --serial " + sevenDigits(serial) + " /P" +
           std::to_string(link.portIndex + 1) + " /S" + std::to_string(link.speedIndex + 1) + " " +
           operandWord(file);
}
