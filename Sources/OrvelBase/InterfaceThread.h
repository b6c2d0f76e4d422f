#pragma once

#include <source_location>

namespace orvel {

// Stands at the top of the functions of what may only be used on the interface thread (the
// application object's): a call from any other thread ends the program there, naming the
// function, rather than racing with the interface thread and failing somewhere later. Checked in
// builds made with ORVEL_CHECK_THREADS (debug builds and those that build the tests); elsewhere
// it returns at once. Before the application object exists and after it has gone nothing is
// checked.
void assertInterfaceThread(const std::source_location& caller = std::source_location::current());

// The reverse, at the top of the calls that block on another program (a bus service's answer, a
// child program's end): a call on the interface thread ends the program there, naming the
// function, rather than freezing the interface for as long as the other program takes. Checked
// as assertInterfaceThread is: in builds made with ORVEL_CHECK_THREADS, and only while the
// application object exists.
void assertOffInterfaceThread(const std::source_location& caller = std::source_location::current());

} // namespace orvel
