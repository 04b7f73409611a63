// Fuzzes what the HTTP client and the downloader read and split of outside text. The first byte
// chooses the part:
//   0  a whole request through the transport seam: host, port, verb, path, extra header lines,
//      body and the answer's header block and body as the input gives them
//   1  a full URL as HttpGetUrl splits it (site pages hand such URLs over)
//   2  response header lines: status lines, Content-Length and the raw header block
//   3  cookie lines of the store and the masking of cookies in logs
// Each part checks the rules the client promises: what goes on the wire is encoded, the reply is
// the header block, an empty line and the body byte for byte, nothing is read past the text.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/HttpClient.h"
#include "foundation/HttpClientCurl.h"
#include "foundation/TextUtil.h"

namespace {

// A request target as it may go on the wire: starts with '/', holds no blank, '#', control byte
// or byte of 0x80 and above.
bool WireTarget(std::string_view target) {
    if (target.empty() || target[0] != '/') return false;
    for (unsigned char c : target)
        if (c <= 0x20 || c == 0x7F || c >= 0x80 || c == '#') return false;
    return true;
}

void WholeRequest(FuzzedDataProvider& in) {
    const std::string host = in.ConsumeRandomLengthString(32);
    const int port = in.ConsumeIntegralInRange<int>(-1, 70000);
    const std::string verb = in.ConsumeRandomLengthString(8);
    const std::string path = in.ConsumeRandomLengthString(200);
    const std::string extra = in.ConsumeRandomLengthString(200);
    const std::string body = in.ConsumeRandomLengthString(200);
    const std::uint8_t flags = in.ConsumeIntegral<std::uint8_t>();
    const std::string headerBlock = in.ConsumeRandomLengthString(300);
    const long status = in.ConsumeBool() ? 200 : in.ConsumeIntegralInRange<long>(0, 999);
    const std::string answer = in.ConsumeRemainingBytesAsString();

    bool asked = false;
    rf::SetHttpTransport([&](const rf::HttpTransportRequest& q, rf::HttpTransportReply& r) {
        asked = true;
        if (!WireTarget(q.target) || q.host.empty() || q.port < 1 || q.port > 65535) std::abort();
        for (const std::string& line : q.headers)
            if (line.empty() || line.find('\n') != std::string::npos) std::abort();
        r.status = status;
        r.headerBlock = headerBlock;
        r.body = answer;
        return true;
    });
    std::string reply = "old";
    const int rc = HttpRequest(host.c_str(), port, verb.c_str(), path.c_str(), "", "", body.c_str(), &reply,
                               flags & 1, false, nullptr, 0, extra.c_str(), flags & 2, 1, flags & 4, flags & 8,
                               flags & 16, flags & 32);
    rf::SetHttpTransport(nullptr);
    if (rc == 0) {
        if (!asked || (status != 200 && status != 500)) std::abort();
        std::string block = headerBlock.empty() ? "HTTP/1.1 " + std::to_string(status) + " \r\n" : headerBlock;
        if (reply != block + "\r\n" + answer) std::abort();
    } else if (reply != "old") {
        std::abort();  // only an answered attempt replaces the reply
    }
}

void FullUrl(FuzzedDataProvider& in) {
    const std::string url = in.ConsumeRemainingBytesAsString();
    rf::SetHttpTransport([&](const rf::HttpTransportRequest& q, rf::HttpTransportReply& r) {
        if (!WireTarget(q.target) || q.host.empty()) std::abort();
        if (q.secure != rf::StartsWithNoCase(url, "https://")) std::abort();
        if (q.host.find('/') != std::string::npos) std::abort();
        r.status = 200;
        r.body = "body";
        return true;
    });
    std::string body;
    const int rc = HttpGetUrl(url, &body);
    rf::SetHttpTransport(nullptr);
    if (rc == 0 && body != "body") std::abort();
}

void HeaderLines(FuzzedDataProvider& in) {
    std::string block;
    while (in.remaining_bytes() > 0) {
        const std::string line = in.ConsumeRandomLengthString(120);
        long status = 0;
        const bool isStatus = rf::http_detail::ReadStatusLine(line, status);
        if (isStatus != (line.compare(0, 5, "HTTP/") == 0)) std::abort();
        long long length = 0;
        if (rf::http_detail::ReadContentLength(line, length) && !rf::StartsWithNoCase(line, "content-length: "))
            std::abort();
        const std::size_t before = block.size();
        const bool startsBlock = rf::http_detail::AddHeaderLine(block, line);
        if (startsBlock != isStatus) std::abort();
        if (!startsBlock && block.size() < before) std::abort();
        if (!block.empty() && block.compare(block.size() - 2, 2, "\r\n") != 0) std::abort();
        std::string host;
        int port = 0;
        if (rf::http_detail::SplitHostPort(line, 80, host, port) && (port < 1 || port > 65535)) std::abort();
        std::string url;
        if (rf::http_detail::BuildUrl(false, host, port, rf::EncodeRequestTarget(line), url) &&
            url.compare(0, 7, "http://") != 0)
            std::abort();
    }
}

void CookieLines(FuzzedDataProvider& in) {
    const std::string line = in.ConsumeRandomLengthString(300);
    rf::HttpCookie c;
    if (rf::http_detail::ParseCookieLine(line, c)) {
        if (line.find(c.value) == std::string::npos || c.name.find('\t') != std::string::npos) std::abort();
    }
    std::string text = in.ConsumeRemainingBytesAsString();
    const std::string before = text;
    rf::MaskCookieValues(text, "***");
    // A text without a cookie line stays as it was; lines are neither added nor lost.
    if (rf::FindNoCase(before, "cookie:") == std::string::npos && text != before) std::abort();
    if (std::count(text.begin(), text.end(), '\n') != std::count(before.begin(), before.end(), '\n')) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = [] {
        rf::SetHttpRetryPause([](std::chrono::milliseconds) {});
        return true;
    }();
    (void)once;
    if (size == 0) return 0;
    FuzzedDataProvider in(data + 1, size - 1);
    switch (data[0] % 4) {
        case 0:
            WholeRequest(in);
            break;
        case 1:
            FullUrl(in);
            break;
        case 2:
            HeaderLines(in);
            break;
        default:
            CookieLines(in);
            break;
    }
    return 0;
}
