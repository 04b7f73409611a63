// Fuzzes the reading of one record block: whatever the bytes, Load ends without a fault, and a
// record that loads saves to a block that loads back to the same pairs and the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/NameValue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CMemFile in(std::string(reinterpret_cast<const char*>(data), size));
    CNameValue rec;
    if (!rec.Load(&in)) return 0;
    if (in.GetPosition() > size) std::abort();

    CMemFile saved;
    if (!rec.Save(&saved)) std::abort();
    saved.Seek(0);
    CNameValue back;
    if (!back.Load(&saved)) std::abort();
    if (back.StoredPairs() != rec.StoredPairs()) std::abort();
    CMemFile again;
    back.Save(&again);
    if (again.Data() != saved.Data()) std::abort();
    return 0;
}
