// The settings domain file (propertylist::decodeDomain, as FileUserDefaults reads it), then the
// settings record loaded from what it held. What the decoder returns must encode and decode
// again whole.

#include "Fuzz/FuzzSupport.h"
#include "OrvelBase/InProcessUserDefaults.h"
#include "OrvelBase/PropertyListFile.h"
#include "OrvelCore/SettingsStore.h"

#include <cstdlib>

using namespace orvel;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::setUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const propertylist::DecodedDomain decoded = propertylist::decodeDomain(fuzz::bytes(data, size));
    const propertylist::DecodedDomain again =
        propertylist::decodeDomain(propertylist::encodeDomain(decoded.values));
    if (!again.problems.isEmpty() || again.values.keys() != decoded.values.keys()) {
        std::abort(); // what the reader accepted does not survive a write and a read
    }
    InProcessUserDefaults defaults(decoded.values);
    const Settings settings = SettingsCodec::load(defaults);
    SettingsCodec::write(settings, defaults);
    return 0;
}
