#pragma once
// docs/reference.md: the motion operations and the commands of every file kind.

namespace pendulum::docs {

// Prints the reference on standard output; returns 1 (after printing) when the engine knows a
// keyword the reference does not describe.
int printReference();

}  // namespace pendulum::docs
