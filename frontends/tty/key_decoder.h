#pragma once
// Terminal input bytes become PC key codes: a character code, or 0 followed by a scan
// code for function and cursor keys. Decisions only: the decoder owns no descriptor and
// reads no clock; the caller passes the bytes and the milliseconds since its last call.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/tty/terminfo_keys.h"
#include "platform/display.h"
#include "platform/pc_keys.h"

namespace frontends::tty {

// What "ESC [ M" starts. Everywhere but on SCO consoles it is an X10 mouse report, which
// terminals send even unasked when an earlier program left mouse reporting on. The SCO
// console keyboard (PuTTY's SCO mode, FreeBSD's syscons, terminfo cons25, putty-sco,
// xterm-sco, scoansi) sends F1 to F12 as "ESC [ M" to "ESC [ X"; its terminal types
// report the mouse otherwise (as "ESC [ <" or "ESC [ > M"), or not at all.
enum class FunctionKeys { vt, sco };

// The family a terminal type's keys belong to, from its terminfo F1 (kf1).
FunctionKeys function_keys_of(std::string_view kf1);

// The terminal type's own key strings come first. At each point of the input the
// decoder takes the longest reading: the longest of the entry's strings the bytes begin
// with, or its own table's, which has xterm's modifiers, the terminal's answers, pastes
// and the mouse reports terminfo does not describe. On equal length the entry's reading
// wins: on the entry that sends F1 as "ESC O A" that is F1, not Up in application mode,
// and "ESC [ I" where kpp says so is Page Up, not a focus report. The own reading wins
// only where it is longer, and an entry's string that begins it is a key only where the
// bytes after it cannot continue it:
// - the X10 mouse report "ESC [ M" and three bytes, outside the SCO family (where kf1 is
//   "ESC [ M" and the mouse is reported otherwise): "ESC [ M" as another key (kf5 on some
//   consoles, kent) is that key only when no three bytes follow at once;
// - an answer to the program's questions ("ESC [ ? ... c", "ESC [ 4 ; h ; w t"), a paste
//   marker, or any other sequence of its own that begins with an entry's "ESC [".
// While the bytes so far can still become a longer string of the entry or a longer own
// reading, the decoder waits for the rest, escape_timeout_ms at most, as it waits after a
// lone Escape; silence makes them the shorter key. Terminal strings (OSC, DCS, APC ...)
// are not weighed: the program asks nothing a terminal answers with one, so an entry's
// "ESC P" (Delete, or F1) is that key at once, as it must be for keys typed ahead.
class KeyDecoder {
public:
    explicit KeyDecoder(FunctionKeys function_keys = FunctionKeys::vt) : function_keys_(function_keys) {}
    // The decoder of a terminal type: its family from kf1, its entry's keys first.
    explicit KeyDecoder(const EntryStrings& entry);

    // A lone Escape is told from the start of a sequence by the silence after it. Terminals
    // send a key's sequence in one write, so even over ssh its bytes arrive together.
    static constexpr int escape_timeout_ms = 50;
    // A paste whose end marker never comes (a terminal that lost it, a hostile program's
    // output) ends after this much silence, or no key would ever arrive again. Terminals
    // send a paste as fast as they can, so a gap this long is not inside one.
    static constexpr int paste_timeout_ms = 500;

    // Decodes bytes that arrived elapsed_ms after the previous call. An incomplete
    // sequence waits for its remaining bytes until escape_timeout_ms have passed.
    vpc::KeyBytes feed(std::string_view bytes, int elapsed_ms);

    // How long the caller may wait before calling feed again so that a pending lone
    // Escape is delivered in time; -1 when nothing is pending.
    int wait_limit_ms() const noexcept;

    // Answers of the terminal, which are never keys: the parameters of its primary
    // device-attributes reply (after "ESC [ ?", before "c"), and its text area in pixels
    // (the XTWINOPS 14 reply).
    const std::optional<std::string>& device_attributes() const noexcept { return device_attributes_; }
    const std::optional<vpc::PixelSize>& text_area() const noexcept { return text_area_; }

    // Bytes of earlier reads looked at again, in all: the decoder's work beyond one look
    // at each byte. A terminal string or paste of any length adds little to it.
    std::size_t rescanned_bytes() const noexcept { return rescanned_bytes_; }

private:
    std::optional<std::size_t> decode_entry(std::string_view input, bool timed_out,
                                            vpc::KeyBytes& keys) const;
    std::size_t own_length(std::string_view input) const;
    std::size_t csi_length(std::string_view input) const;
    std::size_t decode_one(std::string_view input, bool timed_out, vpc::KeyBytes& keys);
    std::size_t decode_escape(std::string_view input, bool timed_out, vpc::KeyBytes& keys);
    std::size_t decode_csi(std::string_view input, bool timed_out, vpc::KeyBytes& keys);
    std::size_t decode_ss3(std::string_view input, bool timed_out, vpc::KeyBytes& keys);
    std::size_t decode_utf8(std::string_view input, bool timed_out, vpc::KeyBytes& keys) const;
    std::size_t skip_paste(std::string_view input, bool timed_out, vpc::KeyBytes& keys);
    std::size_t skip_string(std::string_view input, bool timed_out);
    void end_paste(vpc::KeyBytes& keys);

    FunctionKeys function_keys_;
    std::vector<EntryKey> entry_keys_;
    std::array<bool, 256> entry_starts_{};  // the first bytes of entry_keys_
    std::string pending_;
    int pending_age_ms_ = 0;
    int quiet_ms_ = 0;  // since the last bytes arrived
    bool in_paste_ = false;
    bool paste_had_text_ = false;
    // Inside a terminal string (OSC, DCS, APC, PM, SOS): its introducer, and whether the
    // last byte was the ESC that may start its end.
    char string_introducer_ = 0;
    bool string_escape_ = false;
    std::size_t rescanned_bytes_ = 0;
    std::optional<std::string> device_attributes_;
    std::optional<vpc::PixelSize> text_area_;
};

}  // namespace frontends::tty
