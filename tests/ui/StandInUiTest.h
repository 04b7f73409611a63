// UI tests against the in-process stand-in of the service (and, when asked, of the travel sites),
// each in a data folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "foundation/FoundationGlobals.h"
#include "foundation/ConfFile.h"
#include "platform/Folders.h"
#include "platform/Threads.h"
#include "foundation/Globals.h"
#include "foundation/ImplementationSettings.h"
#include "foundation/ui/WebBrowser2.h"
#include "shell/ui/Resources.h"
#include "tools/standin/Sites.h"
#include "tools/standin/StandIn.h"
#include "tools/standin/service/ServiceStandIn.h"

class StandInUiTest : public ::testing::Test {
protected:
    struct Options {
        bool sites = false;         // the travel sites too, reached over TLS through Routes
        bool dataFolderEnv = true;  // ROOMFINCH_HOME points at the test's folder
        bool browserProxy = false;  // with the sites: the embedded browser reaches them through the relay
    };

    // Clean settings and globals, a private data folder, and the stand-in started with the service
    // on its plain loopback port (where the client is pointed).
    void StartStandIn(Options o) {
        options_ = o;
        rf::Settings().Clear();
        ResetGlobals();
        rf::InitResourcesOnce();
        folder = rf::MakePrivateTempFolder();
        if (o.dataFolderEnv) ::setenv("ROOMFINCH_HOME", folder.c_str(), 1);
        g_strProgramFolder = folder;
        ASSERT_TRUE(service.Load(std::string(RF_STANDIN_DATA_DIR) + "/")) << service.Error();
        service.Register(standIn);
        rf::standin::StandInOptions start;
        if (o.sites) {
            rf::standin::AddStandInSites(standIn, rf::standin::Demo());
            if (o.browserProxy) start.proxyPort = 0;
        } else {
            start.tlsPort = -1;
        }
        ASSERT_TRUE(standIn.Start(start)) << standIn.Error();
        if (o.sites) standIn.ConfigureClient(rf::Settings());
        rf::Settings().Set(rf::setting::kServiceWebSite, service.WebBase());
        if (o.sites) ApplySettingsToGlobals();
        if (o.browserProxy) rf::ApplyBrowserProxy();
        g_strServiceHost = "127.0.0.1";
        g_nServicePort = standIn.PlainPort();
        g_bServiceSsl = 0;
    }

    // Ends the workers (cancelled, or left to finish), the stand-in, the folder and the settings.
    void StopStandIn(bool cancelWorkers = true) {
        if (cancelWorkers)
            rf::WorkerThreads::Instance().CancelAndJoinAll(std::chrono::seconds(10));
        else
            rf::WorkerThreads::Instance().JoinAll(std::chrono::seconds(10));
        standIn.Stop();
        rf::RemoveTree(folder);
        if (options_.dataFolderEnv) ::unsetenv("ROOMFINCH_HOME");
        rf::Settings().Clear();
        ResetGlobals();
        if (options_.browserProxy) rf::ApplyBrowserProxy();  // the browser's own proxy settings again
    }

    std::string folder;
    rf::standin::StandIn standIn;
    rf::standin::ServiceStandIn service{rf::standin::Demo()};

private:
    Options options_;
};
