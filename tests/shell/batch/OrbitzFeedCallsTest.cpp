// The Orbitz feed threads against a bare loopback server: the paths they ask for, and a reply whose
// status is not 200 counted as a failed request (an error page has no list).
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "foundation/Globals.h"
#include "foundation/HttpClient.h"
#include "platform/Messages.h"
#include "shell/batch/OrbitzFeedCalls.h"

using namespace rf;

// The thread functions are called directly, so no timing is involved on their side; only the
// server runs on a thread of its own. Both cases send the same body, so only the status can make
// the difference.
TEST(OrbitzFeedCalls, TheThreadsAskForTheirPathsAndAnErrorStatusIsAFailure) {
    struct Case {
        int status;
        bool ok;
    } cases[] = {{200, true}, {500, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        ResetGlobals();
        httplib::Server server;
        std::vector<std::string> targets;
        server.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
            targets.push_back(req.target);
            res.status = c.status;
            res.set_content("<PRE>\r\nHotels=0\r\n</PRE>\r\n", "text/html");
        });
        const int port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        std::thread listening([&] { server.listen_after_bind(); });
        g_strServiceHost = "127.0.0.1";
        g_nServicePort = port;
        g_bServiceSsl = 0;
        // An empty pause lets a failed request be tried again at once instead of waiting.
        SetHttpRetryPause([](std::chrono::milliseconds) {});

        RecordingTarget target;
        FetchOmhListThread(target.Target());
        auto batch = std::make_unique<SearchBatchRequest>();
        batch->window = target.Target();
        batch->appKey = 7;
        FetchSearchBatchThread(std::move(batch));
        std::vector<unsigned> ids;
        Message msg;
        // A wait of zero is enough because both functions have returned by now, so their replies
        // are already queued.
        while (target.WaitNext(msg, std::chrono::milliseconds(0))) {
            ids.push_back(msg.id);
            std::unique_ptr<OrbitzFeedReply> reply = msg.Take<OrbitzFeedReply>();
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->ok, c.ok);
            // The 500 reply carries the same body as the 200 one, yet its length must be 0: the
            // error page is not handed on.
            EXPECT_EQ(reply->length > 0, c.ok);
        }
        EXPECT_EQ(ids, (std::vector<unsigned>{WM_ORBITZ_LIST_REPLY, WM_ORBITZ_BATCH_REPLY}));
        // The handler adds to targets on the server's thread without a lock, so the server is
        // stopped and joined before the list is read.
        server.stop();
        listening.join();
        SetHttpRetryPause(nullptr);
        // A failing request may be sent more than once, so the test takes at least two entries and
        // compares only the first and the last.
        ASSERT_GE(targets.size(), 2u);
        EXPECT_EQ(targets.front(), "/Roomfinch/scripts/License/RF_GetOrbitzOMH.asp");
        EXPECT_EQ(targets.back(), "/Roomfinch/Scripts/License/RF_GetOrbitzSearchData.asp?Properties=250&TravelwebData=0&AppKey=7");
    }
    ResetGlobals();
}
