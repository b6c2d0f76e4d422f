#pragma once

// The string table the force-delete window's interface texts are looked up in (`localized`), named
// once for the library so that its sources can share a unity batch. Included by the library's own
// sources only, never by a header: a second library's table in one source would clash.

namespace orvel {

constexpr const char* textModule = "ForceDeleteUI";

} // namespace orvel
