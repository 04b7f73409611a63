// roomfinch-standin: the stand-in service and travel sites as a program, for the demo.
//
//   roomfinch-standin [--bind ADDRESS] [--port N] [--tls-port N] [--proxy-port N|none]
//                     [--cert-dir DIR] [--data DIR] [--conf FILE] [--ports-file FILE]
//
// Ports default to ephemeral ones. --cert-dir keeps the local CA between runs (a private temporary
// folder otherwise). --conf adds Routes, CaFile, BrowserProxy, BrowserCertificate and the admin
// scripts' AdminHost, AdminUser and AdminPassword (random for each run) to a roomfinch.conf (other
// keys are kept), so a client started with that data folder reaches the stand-in for every site
// host.
// --ports-file writes shell-readable lines STANDIN_PLAIN_PORT=, STANDIN_TLS_PORT=, STANDIN_PROXY_PORT=
// and STANDIN_CA_FILE=. Runs until SIGINT or SIGTERM.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "foundation/ConfFile.h"
#include "tools/standin/DemoData.h"
#include "tools/standin/Sites.h"
#include "tools/standin/StandIn.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: roomfinch-standin [--bind ADDRESS] [--port N] [--tls-port N] [--proxy-port N|none]\n"
                 "                         [--cert-dir DIR] [--data DIR] [--conf FILE] [--ports-file FILE]\n");
    return 2;
}

bool Port(const char* text, int& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < 0 || v > 65535) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    rf::standin::StandInOptions options;
    options.proxyPort = 0;
    std::string dataDir = RF_STANDIN_DATA_DIR;
    std::string confFile, portsFile;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return Usage();
        const char* v = argv[++i];
        if (a == "--bind") {
            options.bindAddress = v;
        } else if (a == "--port") {
            if (!Port(v, options.plainPort)) return Usage();
        } else if (a == "--tls-port") {
            if (!Port(v, options.tlsPort)) return Usage();
        } else if (a == "--proxy-port") {
            if (std::strcmp(v, "none") == 0)
                options.proxyPort = -1;
            else if (!Port(v, options.proxyPort))
                return Usage();
        } else if (a == "--cert-dir") {
            options.certFolder = v;
        } else if (a == "--data") {
            dataDir = v;
        } else if (a == "--conf") {
            confFile = v;
        } else if (a == "--ports-file") {
            portsFile = v;
        } else {
            return Usage();
        }
    }

    rf::standin::DemoData data;
    std::string error;
    if (!rf::standin::LoadDemoData(dataDir, data, &error)) {
        std::fprintf(stderr, "roomfinch-standin: %s\n", error.c_str());
        return 1;
    }

    // Signals are taken by sigwait below; the listener threads inherit the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    rf::standin::StandIn standIn;
    rf::standin::AddAllSites(standIn, data);
    if (!standIn.Start(options)) {
        std::fprintf(stderr, "roomfinch-standin: %s\n", standIn.Error().c_str());
        return 1;
    }

    if (!confFile.empty()) {
        rf::ConfFile conf;
        conf.Load(confFile);
        standIn.ConfigureClient(conf);
        if (!conf.Save(confFile)) {
            std::fprintf(stderr, "roomfinch-standin: cannot write %s\n", confFile.c_str());
            return 1;
        }
    }
    if (!portsFile.empty()) {
        std::ofstream f(portsFile, std::ios::trunc);
        f << "STANDIN_PLAIN_PORT=" << standIn.PlainPort() << "\n"
          << "STANDIN_TLS_PORT=" << standIn.TlsPort() << "\n"
          << "STANDIN_PROXY_PORT=" << standIn.ProxyPort() << "\n"
          << "STANDIN_CA_FILE='" << standIn.CaFile() << "'\n";
        if (!f) {
            std::fprintf(stderr, "roomfinch-standin: cannot write %s\n", portsFile.c_str());
            return 1;
        }
    }
    std::printf("roomfinch-standin: plain %s:%d, TLS %s:%d, proxy %d, CA %s\n", standIn.BindAddress().c_str(),
                standIn.PlainPort(), standIn.BindAddress().c_str(), standIn.TlsPort(), standIn.ProxyPort(),
                standIn.CaFile().c_str());
    std::fflush(stdout);

    int sig = 0;
    sigwait(&stopSignals, &sig);
    standIn.Stop();
    return 0;
}
