#pragma once
// Note names of the tunes ("C4", "F#3", "Bb2") as MIDI note numbers, for both generators.
#include <stdexcept>
#include <string>

inline int NoteOf(const std::string& name) {
    static const int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
        throw std::runtime_error("bad note " + name);
    int semitone = kSteps[name[0] - 'A'];
    std::size_t i = 1;
    if (name[i] == '#')
        ++semitone, ++i;
    else if (name[i] == 'b')
        --semitone, ++i;
    if (i >= name.size() || name[i] < '0' || name[i] > '9')
        throw std::runtime_error("bad note " + name);
    return (name[i] - '0' + 1) * 12 + semitone;
}
