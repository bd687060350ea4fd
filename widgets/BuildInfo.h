#pragma once
// The program's version and the identifier of this build, kept together in this one place: the
// About box, the start-up picture, the stamp on stored results and the report's header read them.
// Plain constants, so that every row of the program may include this header.

namespace tarvelo {

inline constexpr char kVersion[] = "4.0.0-beta9";
// A stored result is taken back from a file only when it carries this identifier.
inline constexpr char kBuildId[] = "057430a";

} // namespace tarvelo
