#include "platform/key_decoder.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "charset/cp437.h"
#include "charset/utf8.h"

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr Key kNoKey = 0;  // no BIOS key code is 0

// ---------------------------------------------------------------------------------------------
// Keys with a character: the US layout of the PC keyboard, scan code set 1.

struct ScanRow {
    std::uint8_t firstScan;
    std::string_view chars;  // the characters of consecutive keys of one keyboard row
};

constexpr std::array kScanRows{
    ScanRow{0x02, "1234567890-="}, ScanRow{0x02, "!@#$%^&*()_+"}, ScanRow{0x10, "qwertyuiop[]"},
    ScanRow{0x10, "QWERTYUIOP{}"}, ScanRow{0x1E, "asdfghjkl;'`"}, ScanRow{0x1E, "ASDFGHJKL:\"~"},
    ScanRow{0x2B, "\\zxcvbnm,./"}, ScanRow{0x2B, "|ZXCVBNM<>?"},  ScanRow{0x39, " "},
};

constexpr std::array<std::uint8_t, 128> kScanOfAscii = [] {
    std::array<std::uint8_t, 128> scan{};
    for (const ScanRow& row : kScanRows)
        for (std::size_t i = 0; i < row.chars.size(); ++i)
            scan[static_cast<std::uint8_t>(row.chars[i])] = static_cast<std::uint8_t>(row.firstScan + i);
    return scan;
}();

static_assert(
    [] {
        for (std::size_t c = 0x20; c < 0x7F; ++c)
            if (kScanOfAscii[c] == 0) return false;
        return true;
    }(),
    "every printable character has its key");

// One byte outside a sequence.
constexpr std::array<Key, 128> kSingleByteKeys = [] {
    std::array<Key, 128> k{};
    k[0x00] = 0x0300;  // Ctrl-@ is Ctrl-2
    for (std::size_t c = 1; c <= 26; ++c)
        k[c] = makeKey(kScanOfAscii['a' + c - 1], static_cast<std::uint8_t>(c));
    k[0x08] = kKeyBackspace;  // Ctrl-H: terminals send it for Backspace
    k[0x09] = kKeyTab;
    k[0x0A] = kKeyEnter;  // the terminal runs without CR to NL mapping, yet some send NL
    k[0x0D] = kKeyEnter;
    k[0x1C] = 0x2B1C;  // Ctrl-backslash
    k[0x1D] = 0x1B1D;  // Ctrl-]
    k[0x1E] = 0x071E;  // Ctrl-^ is Ctrl-6
    k[0x1F] = 0x0C1F;  // Ctrl-_ is Ctrl-minus
    for (std::size_t c = 0x20; c < 0x7F; ++c) k[c] = makeKey(kScanOfAscii[c], static_cast<std::uint8_t>(c));
    k[0x7F] = kKeyBackspace;
    return k;
}();

// ESC and one byte: the Alt form of that key, character 0.
Key altOfByte(std::uint8_t b) {
    switch (b) {
        case 0x08:
        case 0x7F:
            return 0x0E00;
        case 0x09:
            return 0xA500;
        case 0x0A:
        case 0x0D:
            return 0x1C00;
        case ' ':
            return kKeySpace;  // the BIOS keeps the blank for Alt-Space
        default:
            break;
    }
    if (b < 0x20 || b > 0x7E) return kNoKey;  // no BIOS code for Ctrl-Alt letters
    std::uint8_t scan = kScanOfAscii[b];
    // The top row has Alt codes of its own: Alt-1 is 0x7800 .. Alt-= 0x8300.
    if (scan >= 0x02 && scan <= 0x0D) scan = static_cast<std::uint8_t>(scan + 0x76);
    return makeKey(scan, 0);
}

// ---------------------------------------------------------------------------------------------
// Keys without a character, and the sequences terminals send for them.

enum Mods : std::uint8_t { kPlain = 0, kShift = 1, kAlt = 2, kCtrl = 4 };

struct NamedKey {
    Key plain, shift, ctrl, alt;
};

constexpr NamedKey functionKey(int n) {  // F1..F10
    return {makeKey(static_cast<std::uint8_t>(0x3B + n - 1), 0),
            makeKey(static_cast<std::uint8_t>(0x54 + n - 1), 0),
            makeKey(static_cast<std::uint8_t>(0x5E + n - 1), 0),
            makeKey(static_cast<std::uint8_t>(0x68 + n - 1), 0)};
}

// Shift on the cursor keys gives the plain code, as the BIOS does.
enum KeyId : std::uint8_t {
    kF1,
    kF11 = kF1 + 10,
    kF12,
    kUp,
    kDown,
    kLeft,
    kRight,
    kHome,
    kEnd,
    kPgUp,
    kPgDn,
    kIns,
    kDel,
    kTab,
    kKeyIdCount
};

constexpr std::array<NamedKey, kKeyIdCount> kNamedKeys{
    functionKey(1),
    functionKey(2),
    functionKey(3),
    functionKey(4),
    functionKey(5),
    functionKey(6),
    functionKey(7),
    functionKey(8),
    functionKey(9),
    functionKey(10),
    NamedKey{0x8500, 0x8700, 0x8900, 0x8B00},  // F11
    NamedKey{0x8600, 0x8800, 0x8A00, 0x8C00},  // F12
    NamedKey{kKeyUp, kKeyUp, 0x8D00, 0x9800},
    NamedKey{kKeyDown, kKeyDown, 0x9100, 0xA000},
    NamedKey{kKeyLeft, kKeyLeft, 0x7300, 0x9B00},
    NamedKey{kKeyRight, kKeyRight, 0x7400, 0x9D00},
    NamedKey{kKeyHome, kKeyHome, 0x7700, 0x9700},
    NamedKey{kKeyEnd, kKeyEnd, 0x7500, 0x9F00},
    NamedKey{kKeyPgUp, kKeyPgUp, 0x8400, 0x9900},
    NamedKey{kKeyPgDn, kKeyPgDn, 0x7600, 0xA100},
    NamedKey{kKeyIns, kKeyIns, 0x9200, 0xA200},
    NamedKey{kKeyDel, kKeyDel, 0x9300, 0xA300},
    NamedKey{kKeyTab, 0x0F00, 0x9400, 0xA500},
};

// Ctrl wins over Alt, Alt over Shift: the BIOS has one code per key and shift state.
Key biosKey(KeyId id, unsigned mods) {
    const NamedKey& k = kNamedKeys[id];
    if (mods & kCtrl) return k.ctrl;
    if (mods & kAlt) return k.alt;
    if (mods & kShift) return k.shift;
    return k.plain;
}

// The modifier parameter of xterm: 1 + (Shift 1, Alt 2, Ctrl 4).
struct ModifierDigit {
    char digit;
    std::uint8_t mods;
};
constexpr std::array kModifierDigits{
    ModifierDigit{'2', kShift},
    ModifierDigit{'3', kAlt},
    ModifierDigit{'4', kShift | kAlt},
    ModifierDigit{'5', kCtrl},
    ModifierDigit{'6', kCtrl | kShift},
    ModifierDigit{'7', kCtrl | kAlt},
    ModifierDigit{'8', kCtrl | kShift | kAlt},
};

// The ways one key is sent. A template's '_' stands for the modifier digit.
struct KeyForms {
    KeyId id;
    char letter = 0;  // CSI 1;_ X; SS3 X and SS3 _ X when `ss3`; CSI X when `csi`
    bool ss3 = false, csi = false;
    int tilde[2] = {0, 0};  // CSI n ~, CSI n;_ ~ and the rxvt suffixes $ ^ @
    char linuxConsole = 0;  // CSI [ X
    char vt100 = 0;         // SS3 X without modifiers (PuTTY's VT100+ keys F5..F10)
    int shiftedTilde = 0;   // the number that stands for Shift and this key, above F10
    char rxvtShift = 0;     // CSI x for Shift, SS3 x for Ctrl (rxvt cursor keys)
};

constexpr std::array kKeyForms{
    KeyForms{.id = KeyId(kF1 + 0),
             .letter = 'P',
             .ss3 = true,
             .tilde = {11},
             .linuxConsole = 'A',
             .shiftedTilde = 23},
    KeyForms{.id = KeyId(kF1 + 1),
             .letter = 'Q',
             .ss3 = true,
             .tilde = {12},
             .linuxConsole = 'B',
             .shiftedTilde = 24},
    KeyForms{.id = KeyId(kF1 + 2),
             .letter = 'R',
             .ss3 = true,
             .tilde = {13},
             .linuxConsole = 'C',
             .shiftedTilde = 25},
    KeyForms{.id = KeyId(kF1 + 3),
             .letter = 'S',
             .ss3 = true,
             .tilde = {14},
             .linuxConsole = 'D',
             .shiftedTilde = 26},
    KeyForms{.id = KeyId(kF1 + 4), .tilde = {15}, .linuxConsole = 'E', .vt100 = 'T', .shiftedTilde = 28},
    KeyForms{.id = KeyId(kF1 + 5), .tilde = {17}, .vt100 = 'U', .shiftedTilde = 29},
    KeyForms{.id = KeyId(kF1 + 6), .tilde = {18}, .vt100 = 'V', .shiftedTilde = 31},
    KeyForms{.id = KeyId(kF1 + 7), .tilde = {19}, .vt100 = 'W', .shiftedTilde = 32},
    KeyForms{.id = KeyId(kF1 + 8), .tilde = {20}, .vt100 = 'X', .shiftedTilde = 33},
    KeyForms{.id = KeyId(kF1 + 9), .tilde = {21}, .vt100 = 'Y', .shiftedTilde = 34},
    KeyForms{.id = kF11, .tilde = {23}},
    KeyForms{.id = kF12, .tilde = {24}},
    KeyForms{.id = kUp, .letter = 'A', .ss3 = true, .csi = true, .rxvtShift = 'a'},
    KeyForms{.id = kDown, .letter = 'B', .ss3 = true, .csi = true, .rxvtShift = 'b'},
    KeyForms{.id = kRight, .letter = 'C', .ss3 = true, .csi = true, .rxvtShift = 'c'},
    KeyForms{.id = kLeft, .letter = 'D', .ss3 = true, .csi = true, .rxvtShift = 'd'},
    KeyForms{.id = kHome, .letter = 'H', .ss3 = true, .csi = true, .tilde = {1, 7}},
    KeyForms{.id = kEnd, .letter = 'F', .ss3 = true, .csi = true, .tilde = {4, 8}},
    KeyForms{.id = kIns, .tilde = {2}},
    KeyForms{.id = kDel, .tilde = {3}},
    KeyForms{.id = kPgUp, .tilde = {5}},
    KeyForms{.id = kPgDn, .tilde = {6}},
};

struct Sequence {
    std::string bytes;  // without the leading ESC
    KeyId id;
    std::uint8_t mods;
};

class SequenceTable {
  public:
    explicit SequenceTable(FunctionKeyNumbering numbering) {
        // Where a number means two things, the first entry made wins: the terminal's own
        // numbering goes in before the other one.
        if (numbering == FunctionKeyNumbering::shiftedAsHigh) addShiftedTildes();
        for (const KeyForms& k : kKeyForms) addForms(k);
        if (numbering == FunctionKeyNumbering::xterm) addShiftedTildes();
        add("[Z", kTab, kShift);  // back-tab
        // st with its keypad in local mode, as a program that never sends smkx has it.
        add("[4h", kIns, kPlain);
        add("[4l", kIns, kShift);
        add("[L", kIns, kCtrl);
        add("[P", kDel, kPlain);
        add("[2K", kDel, kShift);
        add("[M", kDel, kCtrl);
        std::sort(entries_.begin(), entries_.end(),
                  [](const Sequence& a, const Sequence& b) { return a.bytes < b.bytes; });
    }

    std::optional<Sequence> find(std::string_view bytes) const {
        auto it = std::lower_bound(entries_.begin(), entries_.end(), bytes,
                                   [](const Sequence& s, std::string_view b) { return s.bytes < b; });
        if (it == entries_.end() || it->bytes != bytes) return std::nullopt;
        return *it;
    }

  private:
    void add(std::string bytes, KeyId id, unsigned mods) {
        for (const Sequence& s : entries_)
            if (s.bytes == bytes) return;
        entries_.push_back({std::move(bytes), id, static_cast<std::uint8_t>(mods)});
    }
    // One template with and without its modifier: `plain` is the form without one, `modified`
    // has '_' where the digit goes.
    void addTemplate(std::string_view plain, std::string_view modified, KeyId id) {
        if (!plain.empty()) add(std::string(plain), id, kPlain);
        if (modified.empty()) return;
        for (const ModifierDigit& m : kModifierDigits) {
            std::string s(modified);
            std::replace(s.begin(), s.end(), '_', m.digit);
            add(std::move(s), id, m.mods);
        }
    }
    void addTildeSuffixes(const std::string& number, KeyId id, unsigned implied) {
        add("[" + number + "~", id, implied);
        add("[" + number + "$", id, implied | kShift);
        add("[" + number + "^", id, implied | kCtrl);
        add("[" + number + "@", id, implied | kCtrl | kShift);
    }
    void addForms(const KeyForms& k) {
        if (k.letter) {
            const std::string x(1, k.letter);
            addTemplate(k.csi ? "[" + x : "", "[1;_" + x, k.id);
            if (k.ss3) {
                addTemplate("O" + x, "O_" + x, k.id);
                addTemplate("", "O1;_" + x, k.id);  // older VTE and Konsole
            }
        }
        for (int n : k.tilde) {
            if (n == 0) continue;
            const std::string num = std::to_string(n);
            addTildeSuffixes(num, k.id, kPlain);
            addTemplate("", "[" + num + ";_~", k.id);
        }
        if (k.linuxConsole) add(std::string("[[") + k.linuxConsole, k.id, kPlain);
        if (k.vt100) add(std::string("O") + k.vt100, k.id, kPlain);
        if (k.rxvtShift) {
            add(std::string("[") + k.rxvtShift, k.id, kShift);
            add(std::string("O") + k.rxvtShift, k.id, kCtrl);
        }
    }
    void addShiftedTildes() {
        for (const KeyForms& k : kKeyForms)
            if (k.shiftedTilde) addTildeSuffixes(std::to_string(k.shiftedTilde), k.id, kShift);
    }

    std::vector<Sequence> entries_;
};

const SequenceTable& sequencesFor(FunctionKeyNumbering numbering) {
    static const SequenceTable xterm(FunctionKeyNumbering::xterm);
    static const SequenceTable shifted(FunctionKeyNumbering::shiftedAsHigh);
    return numbering == FunctionKeyNumbering::xterm ? xterm : shifted;
}

// ---------------------------------------------------------------------------------------------
// The key capabilities of terminfo.

struct KeyCapability {
    std::string_view name;
    KeyId id;
    std::uint8_t mods;
};

constexpr std::array kEditingCapabilities{
    KeyCapability{"kich1", kIns, kPlain},   KeyCapability{"kdch1", kDel, kPlain},
    KeyCapability{"kcbt", kTab, kShift},    KeyCapability{"khome", kHome, kPlain},
    KeyCapability{"kend", kEnd, kPlain},    KeyCapability{"kpp", kPgUp, kPlain},
    KeyCapability{"knp", kPgDn, kPlain},    KeyCapability{"kcuu1", kUp, kPlain},
    KeyCapability{"kcud1", kDown, kPlain},  KeyCapability{"kcub1", kLeft, kPlain},
    KeyCapability{"kcuf1", kRight, kPlain}, KeyCapability{"kIC", kIns, kShift},
    KeyCapability{"kDC", kDel, kShift},     KeyCapability{"kHOM", kHome, kShift},
    KeyCapability{"kEND", kEnd, kShift},    KeyCapability{"kLFT", kLeft, kShift},
    KeyCapability{"kRIT", kRight, kShift},  KeyCapability{"kPRV", kPgUp, kShift},
    KeyCapability{"kNXT", kPgDn, kShift},
};

// kf1..kf63: twelve keys a group, the groups in ncurses' order of modifiers.
constexpr std::array<std::uint8_t, 6> kFunctionKeyGroups{kPlain,         kShift, kCtrl,
                                                         kCtrl | kShift, kAlt,   kAlt | kShift};
constexpr int kFunctionKeyCapabilities = 63;

std::optional<KeyCapability> keyCapability(std::string_view name) {
    for (const KeyCapability& c : kEditingCapabilities)
        if (c.name == name) return c;
    if (!name.starts_with("kf")) return std::nullopt;
    int n = 0;
    const char* end = name.data() + name.size();
    const auto [at, ec] = std::from_chars(name.data() + 2, end, n);
    if (ec != std::errc() || at != end || name[2] == '0' || n < 1 || n > kFunctionKeyCapabilities)
        return std::nullopt;
    const auto index = static_cast<std::size_t>(n - 1);
    return KeyCapability{name, KeyId(kF1 + index % 12), kFunctionKeyGroups[index / 12]};
}

}  // namespace

const std::vector<std::string>& keyCapabilityNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        v.reserve(kEditingCapabilities.size() + kFunctionKeyCapabilities);
        for (const KeyCapability& c : kEditingCapabilities) v.emplace_back(c.name);
        for (int n = 1; n <= kFunctionKeyCapabilities; ++n) v.push_back("kf" + std::to_string(n));
        return v;
    }();
    return names;
}

Key keyOfCapability(std::string_view name) {
    const std::optional<KeyCapability> c = keyCapability(name);
    return c ? biosKey(c->id, c->mods) : kNoKey;
}

FunctionKeyNumbering functionKeyNumberingFor(std::string_view term) {
    for (std::string_view prefix : {"rxvt", "urxvt", "Eterm", "linux", "putty"})
        if (term.starts_with(prefix)) return FunctionKeyNumbering::shiftedAsHigh;
    return FunctionKeyNumbering::xterm;
}

int escapeDelayMs(const char* escdelay) {
    if (escdelay == nullptr || *escdelay == '\0') return 25;
    char* end = nullptr;
    long ms = std::strtol(escdelay, &end, 10);
    if (*end != '\0' || ms < 0 || ms > 60000) return 25;
    return static_cast<int>(ms);
}

// ---------------------------------------------------------------------------------------------

// What the held bytes are: the start of something longer, or `length` bytes that make `key`
// (kNoKey: bytes to drop).
struct KeyDecoder::Scan {
    bool complete;
    int length;
    Key key;
};

namespace {

using Held = std::span<const std::uint8_t>;
constexpr bool isFinal(std::uint8_t c) {
    return c >= 0x40 && c <= 0x7E;
}

struct Extent {
    bool complete;
    int length;
    bool known;  // the bytes up to length form a whole sequence worth a look-up
};

// The extent of a CSI or SS3 sequence in `s` (s[0] is ESC, s[1] '[' or 'O').
Extent sequenceExtent(Held s) {
    if (s.size() < 3) return {false, 0, false};
    if (s[1] == '[' && s[2] == '[') {  // Linux console F1..F5
        if (s.size() < 4) return {false, 0, false};
        return isFinal(s[3]) ? Extent{true, 4, true} : Extent{true, 3, false};
    }
    for (std::size_t i = 2; i < s.size(); ++i) {
        std::uint8_t c = s[i];
        if (s[1] == '[' && c == '$') return {true, int(i) + 1, true};  // rxvt's Shift suffix ends it
        if (c >= 0x20 && c <= 0x3F) continue;                          // parameters and intermediates
        if (isFinal(c)) return {true, int(i) + 1, true};
        return {true, int(i), false};  // broken off: drop what came, keep the byte
    }
    return {false, 0, false};
}

// Whether the scan below finds the end of `bytes` where it ends: ESC and one byte, or one CSI
// or SS3 sequence.
bool scannableWhole(std::string_view bytes) {
    if (bytes.size() < 2 || bytes[0] != static_cast<char>(kEsc) || bytes[1] == static_cast<char>(kEsc))
        return false;
    if (bytes[1] != '[' && bytes[1] != 'O')
        return bytes.size() == 2 && static_cast<std::uint8_t>(bytes[1]) < 0x80;
    const Extent e = sequenceExtent(Held(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    return e.complete && e.known && static_cast<std::size_t>(e.length) == bytes.size();
}

}  // namespace

KeyDecoder::KeyDecoder(FunctionKeyNumbering numbering, std::span<const EntryKeyString> entry)
    : numbering_(numbering) {
    for (const EntryKeyString& s : entry) {
        const std::optional<KeyCapability> c = keyCapability(s.capability);
        if (!c || !scannableWhole(s.bytes)) continue;
        const std::string_view body = std::string_view(s.bytes).substr(1);
        if (sequencesFor(numbering).find(body) || entrySequence(body)) continue;
        entry_.push_back({std::string(body), c->id, c->mods});
    }
}

const KeyDecoder::EntrySequence* KeyDecoder::entrySequence(std::string_view body) const {
    for (const EntrySequence& e : entry_)
        if (e.bytes == body) return &e;
    return nullptr;
}

KeyDecoder::Scan KeyDecoder::scan() const {
    Held b(bytes_.data(), static_cast<std::size_t>(held_));
    if (b[0] < 0x80 && b[0] != kEsc) return {true, 1, kSingleByteKeys[b[0]]};
    if (b[0] >= 0x80 && !encoding_.utf8) {
        const char32_t u = encoding_.upperHalf[b[0] - 0x80u];
        const std::optional<std::uint8_t> code = u != 0 ? cp437FromUnicode(u) : std::nullopt;
        return {true, 1, code ? makeKey(0, *code) : kNoKey};
    }
    if (b[0] >= 0x80) {
        // Typed text: a character without a code, or bytes that are no UTF-8, make no key.
        const Utf8Step step = decodeUtf8(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
        if (step.kind == Utf8Step::Kind::incomplete) return {false, 0, kNoKey};
        const std::optional<std::uint8_t> code =
            step.kind == Utf8Step::Kind::character ? cp437FromUnicode(step.u) : std::nullopt;
        return {true, step.length, code ? makeKey(0, *code) : kNoKey};
    }
    if (held_ == 1) return {false, 0, kNoKey};
    int skip = 0;  // 1 for ESC ESC: Alt and a sequence
    if (b[1] == kEsc) {
        if (held_ == 2) return {false, 0, kNoKey};
        if (b[2] != '[' && b[2] != 'O') return {true, 2, kKeyAltEsc};
        skip = 1;
    } else if (b[1] != '[' && b[1] != 'O') {
        // ESC and a byte the entry names as a key (the console's back-tab is ESC Tab).
        if (const EntrySequence* e = entrySequence(std::string_view(reinterpret_cast<const char*>(&b[1]), 1)))
            return {true, 2, biosKey(KeyId(e->id), e->mods)};
        // Alt and a character. Alt with a non-ASCII character has no BIOS code: the ESC goes,
        // the character stays.
        return b[1] >= 0x80 ? Scan{true, 1, kNoKey} : Scan{true, 2, altOfByte(b[1])};
    }
    Extent e = sequenceExtent(b.subspan(static_cast<std::size_t>(skip)));
    if (!e.complete) return {false, 0, kNoKey};
    Key key = kNoKey;
    if (e.known) {
        const std::uint8_t* body = b.data() + skip + 1;
        const std::string_view text(reinterpret_cast<const char*>(body),
                                    static_cast<std::size_t>(e.length - 1));
        const unsigned alt = skip ? kAlt : kPlain;
        if (auto seq = sequencesFor(numbering_).find(text))
            key = biosKey(seq->id, seq->mods | alt);
        else if (const EntrySequence* es = entrySequence(text))
            key = biosKey(KeyId(es->id), es->mods | alt);
    }
    return {true, skip + e.length, key};
}

void KeyDecoder::feed(std::uint8_t byte) {
    if (discarding_) {
        // Inside an overlong sequence, or the rest of one that timed out: skip to its final byte
        // (or rxvt's Shift suffix).
        if (byte >= 0x20 && byte <= 0x3F && byte != '$') return;
        discarding_ = tail_ = false;
        if (isFinal(byte) || byte == '$') return;
    }
    bytes_[static_cast<std::size_t>(held_++)] = byte;
    while (held_ > 0) {
        Scan s = scan();
        if (!s.complete) {
            if (held_ == kMaxHeld) {
                held_ = 0;
                discarding_ = true;
            }
            return;
        }
        if (s.key != kNoKey) push(s.key);
        std::copy(bytes_.begin() + s.length, bytes_.begin() + held_, bytes_.begin());
        held_ -= s.length;
    }
}

void KeyDecoder::expire() {
    const bool ended = discarding_;
    discarding_ = tail_ = false;
    if (ended) return;
    // ESC [ or ESC O (after an ESC for Alt, or not) and at least one byte more.
    const int introducer = held_ > 1 && bytes_[1] == kEsc ? 2 : 1;
    if (held_ > introducer + 1 && bytes_[0] == kEsc &&
        (bytes_[static_cast<std::size_t>(introducer)] == '[' ||
         bytes_[static_cast<std::size_t>(introducer)] == 'O')) {
        held_ = 0;
        discarding_ = tail_ = true;
        return;
    }
    if (held_ == 2 && bytes_[0] == kEsc) {
        switch (bytes_[1]) {
            case kEsc:
                push(kKeyAltEsc);
                break;
            case '[':
                push(kKeyAltLeftBracket);
                break;
            case 'O':
                push(kKeyAltO);
                break;
            default:
                break;
        }
    } else if (held_ == 1 && bytes_[0] == kEsc) {
        push(kKeyEsc);
    }
    held_ = 0;
}

void KeyDecoder::push(Key key) {
    if (count_ == static_cast<int>(queue_.size())) return;  // a flood beyond any typing: drop
    queue_[static_cast<std::size_t>((first_ + count_) % static_cast<int>(queue_.size()))] = key;
    ++count_;
}

bool KeyDecoder::next(Key* key) {
    if (count_ == 0) return false;
    *key = queue_[static_cast<std::size_t>(first_)];
    first_ = (first_ + 1) % static_cast<int>(queue_.size());
    --count_;
    return true;
}

void KeyDecoder::clear() {
    held_ = 0;
    discarding_ = tail_ = false;
    first_ = count_ = 0;
}
