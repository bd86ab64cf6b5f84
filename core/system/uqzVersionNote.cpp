// The version note itself. The core's link options force this object into every program that
// links the core (the symbol is named with --undefined), so each one can report its version.

#include "uqzVersionNote.h"

#include <cstdint>

static constexpr std::uint32_t Align4(std::uint32_t n) { return (n + 3u) & ~3u; }

struct TVersionNote {
    std::uint32_t namesz;
    std::uint32_t descsz;
    std::uint32_t type;
    char name[Align4(sizeof(kVersionNoteOwner))];
    char desc[Align4(sizeof(KESTRANO_VERSION_TEXT))];
};

extern "C" {
extern const TVersionNote kestrano_version_note;
__attribute__((used, retain, section(".note.kestrano.version"), aligned(4)))
const TVersionNote kestrano_version_note = {
    sizeof(kVersionNoteOwner), sizeof(KESTRANO_VERSION_TEXT), kVersionNoteType,
    "Kestrano", KESTRANO_VERSION_TEXT};
}
