#include "platform/terminfo_keys.h"

#include <curses.h>

#include <cstdint>

// Last: its capability macros would rename what the headers above declare.
#include <term.h>

bool readEntryKeys(const std::string& term, int fd, std::vector<EntryKeyString>* keys) {
    TERMINAL* const before = cur_term;
    int status = 0;
    if (setupterm(term.c_str(), fd, &status) != OK) {
        set_curterm(before);
        return false;
    }
    keys->clear();
    for (const std::string& name : keyCapabilityNames()) {
        const char* s = tigetstr(name.c_str());
        // (char*)-1: the name is no string capability.
        if (s != nullptr && reinterpret_cast<std::intptr_t>(s) != -1) keys->push_back({name, s});
    }
    del_curterm(cur_term);
    set_curterm(before);
    return true;
}
