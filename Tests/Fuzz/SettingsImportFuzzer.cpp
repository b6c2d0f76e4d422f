// The settings file a user imports (SettingsStore::importJSON): any bytes. A document that is
// accepted must export, and the export must import back to the same record.

#include "Fuzz/FuzzSupport.h"
#include "OrvelBase/InProcessUserDefaults.h"
#include "OrvelCore/SettingsStore.h"

#include <cstdlib>

using namespace orvel;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::setUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InProcessUserDefaults defaults;
    SettingsStore store(defaults);
    if (!store.importJSON(fuzz::bytes(data, size))) {
        return 0;
    }
    const auto exported = store.exportJSON();
    if (!exported) {
        std::abort(); // an imported record that cannot be exported
    }
    InProcessUserDefaults otherDefaults;
    SettingsStore other(otherDefaults);
    if (!other.importJSON(*exported) || !(other.snapshot() == store.snapshot())) {
        std::abort(); // the export does not read back as the record it came from
    }
    // What was written to the domain loads back as the same record.
    if (!(SettingsStore(defaults).snapshot() == store.snapshot())) {
        std::abort();
    }
    return 0;
}
