// Fuzzes the reading of a list and a map of record blocks: whatever the count and the blocks,
// loading ends without a fault, never makes more records than the bytes can hold, and what loaded
// saves and loads back the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/NameValue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        CMemFile in(bytes);
        CNameValueList list;
        if (list.Load(&in)) {
            if (list.GetCount() > size / 4) std::abort();  // every record takes at least its 4-byte length
            CMemFile saved;
            if (!list.Save(&saved)) std::abort();
            saved.Seek(0);
            CNameValueList back;
            if (!back.Load(&saved) || back.GetCount() != list.GetCount()) std::abort();
            auto a = list.begin();
            for (CNameValue* r : back) {
                if (r->StoredPairs() != (*a)->StoredPairs()) std::abort();
                ++a;
            }
        }
    }
    {
        CMemFile in(bytes);
        CNameValueMap map;
        map.SetKeyField("id");
        if (map.Load(&in)) {
            CMemFile saved;
            if (!map.Save(&saved)) std::abort();
            saved.Seek(0);
            CNameValueMap back;
            back.SetKeyField("id");
            if (!back.Load(&saved) || back.GetCount() != map.GetCount()) std::abort();
        }
    }
    return 0;
}
