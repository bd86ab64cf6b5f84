#pragma once
// The program's file version travels in an ELF note: owner "Kestrano", type 1, the version
// text ("1.6.0.485") with its terminating zero as the descriptor.

#include <cstdint>

inline constexpr char kVersionNoteOwner[] = "Kestrano";
inline constexpr std::uint32_t kVersionNoteType = 1;
