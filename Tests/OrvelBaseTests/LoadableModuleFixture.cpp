// A module for the loader's tests, with one entry point.

extern "C" __attribute__((visibility("default"))) int orvelFixtureAnswer() {
    return 42;
}
