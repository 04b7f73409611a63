// Fuzzes the readers of service replies: a table read into a list and a map, single values and
// dates. The table reader must give exactly the rows that one search per row from the start of
// the reply gives, and no more rows than the reply has lines.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/ServiceReply.h"
#include "foundation/TextUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string headerKey = in.ConsumeRandomLengthString(8);
    const std::string countKey = in.ConsumeRandomLengthString(8);
    const std::string rowPrefix = in.ConsumeRandomLengthString(8);
    const std::string reply = in.ConsumeRemainingBytesAsString();

    CNameValueList list;
    ParseReplyTableToList(&list, reply, headerKey, countKey, rowPrefix);

    // The same rows, one search from the start of the reply for each.
    const std::string header = GetReplyValue(headerKey, reply);
    long long count = rf::LeadingInt(GetReplyValue(countKey, reply));
    std::size_t lines = static_cast<std::size_t>(std::count(reply.begin(), reply.end(), '\n')) + 1;
    std::size_t n = count <= 0 ? 0 : std::min(static_cast<std::size_t>(count), lines);
    if (list.GetCount() != n) std::abort();
    std::size_t i = 0;
    for (CNameValue* rec : list) {
        CNameValue expected;
        std::string row = GetReplyValue(rowPrefix + std::to_string(i), reply);
        expected.ParseParallel(header, row, '|');
        if (expected.StoredPairs() != rec->StoredPairs()) std::abort();
        ++i;
    }

    CNameValueMap map;
    map.SetKeyField(headerKey.empty() ? std::string("id") : rf::ToLower(headerKey));
    ParseReplyTableToMap(&map, reply, headerKey, countKey, rowPrefix);
    if (map.GetCount() > n) std::abort();

    (void)ParseReplyDate(countKey, reply);
    CTokenizer tokens(reply);
    while (tokens.HasMoreTokens()) (void)tokens.NextToken('|');
    return 0;
}
