#pragma once

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>

namespace orvel::fuzz {

// Creates the one application object the code under test may need (its event loop is never
// run) and silences Qt's log, which reports every rejected input and would slow the runs to a
// crawl. A fatal message still aborts, so libFuzzer records it as a crash.
void setUp(int* argc, char*** argv);

inline QByteArrayView bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)};
}

} // namespace orvel::fuzz
