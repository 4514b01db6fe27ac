#pragma once
// The settings the store owns in kep.ini, each named once: its section and key, the member
// it fills, what a missing or bad value reads as, and its value in the default file. Load,
// the writer and the default file all walk this table. Its order is the order a save writes
// in, which is the order keys a file lacks are appended in; it must not change.
#include "storage/uUserProfile.h"

#include <span>
#include <string>
#include <variant>

namespace kep {

// A setting with rules of its own (passwords, lists, packs): the store's own code reads
// and writes it; the table only keeps its place in the order.
struct TOwnSetting {};

struct TSetting {
    // The member's type is the setting's kind: a flag (0 or 1), a volume (0..255, clamped),
    // a colour (0..0xFFFFFF, else the default), a text, or a font (four keys after the
    // prefix Key: _name, _size, _color, _style).
    using TMember =
        std::variant<TOwnSetting, bool TUserProfile::*, int TUserProfile::*, TColor TUserProfile::*,
                     std::string TUserProfile::*, TFont TUserProfile::*>;

    const char* Section;
    const char* Key;
    TMember Member;
    // What a missing or bad value reads as (flags 0 or 1). Texts read as empty, fonts as TFont.
    int Default = 0;
    // The value in the default file; nullptr when the default file lacks the key. A font is
    // there with TFont's values whenever this is set.
    const char* FileText = nullptr;
    // In the default file, after the other keys of its section.
    bool FileLast = false;
};

// The table, in the order of writing.
std::span<const TSetting> Settings();

// The sections of the default file that hold the store's settings, in the file's order.
std::span<const char* const> DefaultFileSections();

}  // namespace kep
