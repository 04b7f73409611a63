// The fixture of the batch dialogs' runs against the in-process stand-in: the service and the
// demo sites on loopback HTTP, the client's service settings pointed at it, a private program
// folder; the workers are stopped and the globals reset afterwards.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "foundation/ConfFile.h"
#include "foundation/Globals.h"
#include "foundation/HttpClient.h"
#include "foundation/ImplementationSettings.h"
#include "platform/Folders.h"
#include "platform/Threads.h"
#include "tools/standin/Sites.h"
#include "tools/standin/StandIn.h"
#include "tools/standin/service/ServiceStandIn.h"

namespace rf::test {

class BatchStandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings().Clear();
        HttpClearCookies();
        ResetGlobals();
        folder_ = MakePrivateTempFolder();
        g_strProgramFolder = folder_;
        ASSERT_TRUE(service_.Load(std::string(RF_STANDIN_DATA_DIR) + "/")) << service_.Error();
        service_.Register(standIn_);
        standin::AddStandInSites(standIn_, standin::Demo());
        ASSERT_TRUE(standIn_.Start()) << standIn_.Error();
        standIn_.ConfigureClient(Settings());
        ApplySettingsToGlobals();
        g_strServiceHost = "127.0.0.1";
        g_nServicePort = standIn_.PlainPort();
        g_bServiceSsl = 0;
    }
    void TearDown() override {
        WorkerThreads::Instance().CancelAndJoinAll(std::chrono::seconds(10));
        standIn_.Stop();
        RemoveTree(folder_);
        Settings().Clear();
        ResetGlobals();
    }

    std::string folder_;
    standin::StandIn standIn_;
    standin::ServiceStandIn service_{standin::Demo()};
};

}  // namespace rf::test
