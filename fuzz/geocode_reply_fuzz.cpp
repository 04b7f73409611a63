// Fuzzes the readers of the map sites' pages: the Yahoo and MSN replies of a hotel's lookup and
// the city centre. A zip read from a reply is never longer than five characters, and a reply
// without a marker gives nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "maintenance/Geocoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string zip = in.ConsumeRandomLengthString(8);
    const std::string reply = in.ConsumeRemainingBytesAsString();

    if (auto yahoo = rf::geo::ReadYahooReply(reply, zip)) {
        if (reply.find("slt=") == std::string::npos) std::abort();
        if (yahoo->zip != zip && yahoo->zip.size() > 5) std::abort();
    } else if (reply.find("slt=") != std::string::npos) {
        std::abort();
    }
    if (auto msn = rf::geo::ReadMsnReply(reply, zip); msn && msn->zip != zip) std::abort();
    if (rf::geo::ReadCentre(reply) && reply.find("mlt=") == std::string::npos &&
        reply.find("slt=") == std::string::npos)
        std::abort();
    return 0;
}
