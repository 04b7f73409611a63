// The maintenance tests' world: a window of the Edit Hotels dialog played by the test, the admin host and the map sites
// answered from memory through the HTTP client's transport seam (every request recorded), admin credentials in the
// settings, and a small location list and hotel map.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/ConfFile.h"
#include "foundation/HttpClient.h"
#include "foundation/NameValue.h"
#include "foundation/ServiceReply.h"
#include "maintenance/EditHotelsModel.h"
#include "platform/ManualScheduler.h"
#include "platform/Messages.h"

namespace rf::test {

// The dialog's window as a test plays it: the model's members are what the controls hold.
class FakeEditHotelsView final : public EditHotelsView {
public:
    bool ReadValues() override {
        ++reads;
        return readOk;
    }
    void ShowValues() override { ++shows; }
    void Tell(const std::string& text, const std::string& caption) override { told.push_back(caption + "|" + text); }
    bool Ask(const std::string& text, const std::string&) override {
        asked.push_back(text);
        if (answers.empty()) return true;
        bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void EndDialog(int result) override { ended.push_back(result); }
    rf::MessageTarget Target() const override { return target.Target(); }
    rf::Scheduler& Timers() override { return scheduler; }

    bool readOk = true;
    int reads = 0, shows = 0;
    std::vector<std::string> told, asked;
    std::deque<bool> answers;
    std::vector<int> ended;
    rf::RecordingTarget target;
    rf::ManualScheduler scheduler;
};

class MaintenanceTest : public ::testing::Test {
protected:
    struct Answer {
        long status = 200;
        std::string body;
        bool reached = true;  // false: the connection fails
    };

    void SetUp() override {
        Settings().Clear();
        Settings().Set("AdminUser", "wubel");
        Settings().Set("AdminPassword", "ferquilt");
        SetHttpRetryPause([](std::chrono::milliseconds) {});
        SetHttpTransport([this](const HttpTransportRequest& q, HttpTransportReply& r) {
            Answer a;
            {
                std::lock_guard<std::mutex> lock(mu_);
                requests.push_back(q);
                a = AnswerFor(q);
            }
            r.status = a.status;
            r.body = a.body;
            return a.reached;
        });
    }
    void TearDown() override {
        SetHttpTransport(nullptr);
        SetHttpRetryPause(nullptr);
        Settings().Clear();
    }

    // The answer of a request whose target or body contains the text (the first match wins);
    // otherwise 200 with what each admin script answers when it succeeds.
    void Answers(std::string targetPart, Answer answer) {
        std::lock_guard<std::mutex> lock(mu_);
        answers_.emplace_back(std::move(targetPart), std::move(answer));
    }

    void ClearAnswers() {
        std::lock_guard<std::mutex> lock(mu_);
        answers_.clear();
        requests.clear();
    }

    // The requests whose target contains the text, oldest first.
    std::vector<HttpTransportRequest> Sent(const std::string& targetPart) {
        std::lock_guard<std::mutex> lock(mu_);
        std::vector<HttpTransportRequest> out;
        for (const HttpTransportRequest& q : requests)
            if (q.target.find(targetPart) != std::string::npos) out.push_back(q);
        return out;
    }
    std::vector<std::string> SentBodies(const std::string& targetPart) {
        std::vector<std::string> out;
        for (const HttpTransportRequest& q : Sent(targetPart)) out.push_back(q.body);
        return out;
    }

    // A record of key=value pairs separated by '|'.
    static std::unique_ptr<CNameValue> Record(const std::string& pairs) {
        auto r = std::make_unique<CNameValue>();
        r->ParseAssignments(pairs, '|');
        return r;
    }
    // Las Vegas (1, version 1.234), Paris (2) and a location whose name holds a comma (3).
    void FillLocations(CNameValueList& locations) {
        locations.Add(Record("LocationID=1|Name=Las Vegas|State=NV|Country=USA|Version=1.234|TaxRate=0.12"));
        locations.Add(Record("LocationID=2|Name=Paris|State=n/a|Country=France|Version=2.5|TaxRate=0.1"));
        locations.Add(Record("LocationID=3|Name=Niagara Falls, ON|State=ON|Country=canada|Version=1|TaxRate=0"));
    }
    // Three hotels of Las Vegas (one without an address) and one of Paris.
    void FillHotels(CNameValueMap& hotels) {
        hotels.SetKeyField("HotelID");
        hotels.Add(
            Record("HotelID=1001|LocationID=1|Name=Silver Mesa|Address=3799 Las Vegas Blvd S|City=Las Vegas|"
                   "State=NV|Zip=89109|Country=USA|Class=4|Latitude=36.1|Longitude=-115.17|Enabled=1|URL=w.test"));
        hotels.Add(
            Record("HotelID=1002|LocationID=1|Name=Golden Palm|Address=3475 Las Vegas Blvd S|City=Las Vegas|"
                   "State=NV|Zip=n/a|Country=USA|Class=3|Latitude=0|Longitude=0|Enabled=1"));
        hotels.Add(
            Record("HotelID=1003|LocationID=1|Name=Aria Lane|Address=|City=Las Vegas|State=NV|Zip=89109|"
                   "Country=USA|Class=5|Latitude=36.2|Longitude=-115.2|Enabled=0"));
        hotels.Add(
            Record("HotelID=2001|LocationID=2|Name=Hotel du Nord|Address=1 Rue A|City=Paris|State=n/a|"
                   "Zip=75001|Country=France|Class=3|Latitude=48.8|Longitude=2.35|Enabled=1"));
    }

    std::vector<HttpTransportRequest> requests;

private:
    Answer AnswerFor(const HttpTransportRequest& q) {
        for (const auto& [part, answer] : answers_)
            if (q.target.find(part) != std::string::npos || q.body.find(part) != std::string::npos) return answer;
        Answer a;
        if (q.target.find("Hotel_DeleteResult.asp") != std::string::npos)
            a.body = "Deleted hotel\r\n";
        else if (q.target.find("Hotel_CreateResult.asp") != std::string::npos)
            a.body = "HotelID=5001.\r\n";
        else
            a.body = "Success=1\r\n";
        return a;
    }

    std::mutex mu_;
    std::vector<std::pair<std::string, Answer>> answers_;
};

}  // namespace rf::test
