// The stand-in's local certificate authority, made with OpenSSL in-process (no manual step).
//
// A folder keeps "ca.pem" (the CA certificate that the client's `CaFile` and the embedded browser
// trust), "ca.key" (mode 0600), and the server certificate "server.pem" / "server.key" issued for
// the names the stand-in serves. An existing CA is reused, so a browser that trusts it once keeps
// trusting it; the server certificate is issued anew for every start.
#pragma once

#include <string>
#include <vector>

namespace rf::standin {

struct ServerCertificate {
    std::string caFile;    // PEM of the CA
    std::string certFile;  // PEM of the server certificate
    std::string keyFile;   // PEM of its private key
};

// Makes (or reuses) the CA in `folder` and issues a server certificate naming every host of
// `names` (DNS names; entries that are IPv4 or IPv6 addresses become IP names). False with a
// message in `error` when a step fails.
bool MakeServerCertificate(const std::string& folder, const std::vector<std::string>& names, ServerCertificate& out,
                           std::string* error = nullptr);

}  // namespace rf::standin
