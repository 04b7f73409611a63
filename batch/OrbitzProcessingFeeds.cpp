// The Orbitz Processing dialog's service feeds: the two property lists, the numbered batches, the
// wait of timer 11 between empty batches and the chaining of batch runs (ContinueSession).
#include <algorithm>
#include <cstdio>

#include "batch/OrbitzProcessingModel.h"
#include "foundation/Globals.h"

namespace rf {

using namespace orbitz;

namespace {

// The wait is counted in ticks of one second, two for each step of the factor, so the factor's cap
// of 100 holds the longest wait to 200 seconds.
constexpr int kBatchWaitPeriodMs = 1000;
constexpr int kMaxWaitFactor = 100;

// "%02d/%02d/%02d" of the month, day and year.
std::string StartDateText(const CTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", t.GetMonth(), t.GetDay(), t.GetYear());
    return text;
}

}  // namespace

void OrbitzProcessingModel::EnableInputButtons(bool enabled) {
    m_bFileEnabled = m_bOmhEnabled = m_bPropsEnabled = m_bNextOEnabled = m_bNextTEnabled = enabled;
}

// One feed at most is started: a complete set of OMH list settings comes first, then the OMH
// batches, then the Travelweb batches. The list also needs an output path.
void OrbitzProcessingModel::StartFeedsAtInit() {
    if (!omhStartDate.empty() && omhSearches >= 1 && !outputPath.empty()) {
        m_bFileEnabled = m_bOmhEnabled = false;
        autoStart = true;
        // `threads` counts from 1 and the index from 0: 5 threads become index 4, and anything
        // above 15 is held to index 14.
        if (threads > 0) threadsIndex = std::clamp(threads - 1, 0, 14);
        // -omhlos as it comes could give stays of no nights: it is held to the dialog's range.
        omhLengthOfStay = std::clamp(omhLengthOfStay, 1, kMaxLengthOfStay);
        StartOmhListRequest();
    } else if (g_bLoadNextOMH) {
        PrepareNextBatch(kNextOmh);
    } else if (g_bLoadNextTravelweb) {
        PrepareNextBatch(kNextTravelweb);
    }
}

void OrbitzProcessingModel::PrepareNextBatch(int command) {
    m_bFileEnabled = m_bOmhEnabled = false;
    autoStart = true;
    if (threads > 0) threadsIndex = std::clamp(threads - 1, 0, 14);
    Show();
    // The command is posted, not called, so the handler that is running, often the end of a run,
    // finishes before the next request begins.
    if (m_pView) m_pView->PostCommand(command);
}

void OrbitzProcessingModel::StartOmhListRequest() {
    // The buttons go off before the request starts so that a second one cannot overlap it;
    // OnOrbitzListReply turns them on again.
    EnableInputButtons(false);
    if (m_fnStartOmhList) m_fnStartOmhList(m_pView ? m_pView->Target() : MessageTarget());
    Show();
}

void OrbitzProcessingModel::OnLoadOmhProperties() {
    LoadOrbitzOmhModel dialog;
    dialog.OnInitDialog(CTime(Now()));
    if (!m_fnRunLoadOmh || m_fnRunLoadOmh(dialog) != 1) return;
    // The list reply carries no dates, so the start date, searches and length are kept in the
    // model until OnOrbitzListReply builds the rows from them.
    omhStart = dialog.date;
    omhStartDate = StartDateText(dialog.date);
    omhSearches = dialog.searches;
    omhLengthOfStay = dialog.lengthOfStay;
    StartOmhListRequest();
}

void OrbitzProcessingModel::OnLoadChainProperties() {
    LoadHotelsModel dialog;
    dialog.userInfo = userInfo;
    dialog.OnInitDialog(CTime(Now()));
    if (!m_fnRunLoadHotels || m_fnRunLoadHotels(dialog) != 1 || !dialog.HasCriteria()) return;
    auto request = std::make_unique<ChainCodeListRequest>();
    request->chainCodes = dialog.chainCodeText;
    request->keywords = dialog.keywords;
    if (m_pView) request->window = m_pView->Target();
    request->omh = dialog.properties == 0;
    omhStart = dialog.date;
    omhStartDate = StartDateText(dialog.date);
    omhSearches = dialog.searches;
    omhLengthOfStay = dialog.lengthOfStay;
    EnableInputButtons(false);
    if (m_fnStartChainCodeList) m_fnStartChainCodeList(std::move(request));
    Show();
}

// With autoStart set, rows start the run by a posted command. That command runs after the reply
// handler has enabled the input buttons, so StartTransactions has the last word and turns them
// off.
void OrbitzProcessingModel::ShowFeedOutcome(bool any) {
    if (any) {
        m_strTitle = "Orbitz Processing: OMH Properties";
        m_bStartEnabled = true;
        m_strStatusText = "Waiting to process transactions...";
        if (autoStart && m_pView) m_pView->PostCommand(kStart);
    } else {
        m_strStatusText = "Waiting for input...";
    }
}

int OrbitzProcessingModel::OnOrbitzListReply(Message& msg) {
    std::unique_ptr<OrbitzFeedReply> reply = msg.Take<OrbitzFeedReply>();
    bool any = false;
    if (reply && reply->ok) {
        if (m_pView) m_pView->BeginWaitCursor();
        m_strStatusText = "Processing input...";
        std::vector<std::unique_ptr<CNameValue>> made =
            OmhListRows(reply->body, omhStartDate, omhSearches, omhLengthOfStay);
        any = !made.empty();
        ListNewRows(std::move(made));
        if (m_pView) m_pView->EndWaitCursor();
    }
    ShowFeedOutcome(any);
    EnableInputButtons(true);
    Show();
    return 0;
}

void OrbitzProcessingModel::RequestBatch(int travelwebData) {
    auto request = std::make_unique<SearchBatchRequest>();
    if (m_pView) request->window = m_pView->Target();
    request->travelwebData = travelwebData;
    request->appKey = appKey;
    request->properties = g_nOrbitzProperties;
    EnableInputButtons(false);
    if (m_fnStartSearchBatch) m_fnStartSearchBatch(std::move(request));
    Show();
}

void OrbitzProcessingModel::OnNextOmhBatch() { RequestBatch(0); }
void OrbitzProcessingModel::OnNextTravelwebBatch() { RequestBatch(1); }

int OrbitzProcessingModel::OnOrbitzBatchReply(Message& msg) {
    std::unique_ptr<OrbitzFeedReply> reply = msg.Take<OrbitzFeedReply>();
    bool any = false;
    if (reply && reply->ok) {
        if (m_pView) m_pView->BeginWaitCursor();
        m_strStatusText = "Processing input...";
        std::vector<std::unique_ptr<CNameValue>> made = SearchBatchRows(reply->body);
        any = !made.empty();
        ListNewRows(std::move(made));
        if (m_pView) m_pView->EndWaitCursor();
    } else {
        // A failed request restarts the wait at factor 2, which is 4 ticks. An empty but
        // successful reply keeps the factor, which OnBatchWaitTick raises after each wait: 3 gives
        // 6 ticks, 4 gives 8.
        waitFactor = 2;
    }
    EnableInputButtons(true);
    if (any) waitFactor = 1;
    ShowFeedOutcome(any);
    if (!any && (g_bLoadNextOMH || g_bLoadNextTravelweb)) {
        timer11Countdown = 2 * waitFactor;
        if (m_pView) {
            // The old timer is killed first, so that two timers cannot count the same countdown
            // down at double speed.
            if (timer11Id != -1) m_pView->Timers().KillTimer(timer11Id);
            timer11Id = m_pView->Timers().SetTimer(kBatchWaitTimer, kBatchWaitPeriodMs);
        }
    }
    Show();
    return 0;
}

void OrbitzProcessingModel::OnBatchWaitTick() {
    if (--timer11Countdown > 0) return;
    if (m_pView && timer11Id != -1) m_pView->Timers().KillTimer(timer11Id);
    timer11Id = -1;
    waitFactor = std::min(waitFactor + 1, kMaxWaitFactor);
    timer11Countdown = 0;
    if (g_bLoadNextOMH)
        PrepareNextBatch(kNextOmh);
    else if (g_bLoadNextTravelweb)
        PrepareNextBatch(kNextTravelweb);
}

// The check box is read from the dialog first, because it may have changed during the run. A
// stopped run does not chain: it closes the dialog, as does a run with no further batch wanted.
void OrbitzProcessingModel::ContinueSession(bool stopped) {
    if (m_pView) m_pView->ReadValues();
    if (!stopped && startAnother) {
        if (g_bLoadNextOMH) {
            PrepareNextBatch(kNextOmh);
            return;
        }
        if (g_bLoadNextTravelweb) {
            PrepareNextBatch(kNextTravelweb);
            return;
        }
    }
    if (m_pView) m_pView->PostClose();
}

}  // namespace rf
