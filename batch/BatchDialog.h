// What the two partner batch dialogs (Orbitz Processing, Travelweb Processing) share around their
// models: how the main dialog runs one modally (rf::MainView::RunBatchDialog, which the wx side
// answers with the dialog of the model's kind), the hotel-data lookup each sends to the service for a
// row, and the upload of a finished row.
//
// The lookup runs on a worker of its own (StartHotelLookupThread, shell/batch/BatchServiceCalls.h),
// which posts the reply to the dialog with the message id the job names:
//   auto job = std::make_unique<rf::HotelLookupJob>();
//   job->path = "RF_GetOrbitzHotelData.asp?OrbitzInternalAlias=HI:58093";  // script and query
//   job->window = view.Target(); job->messageId = WM_HOTEL_DATA_REPLY; job->rowId = id; job->lookup = n;
//   startLookup(std::move(job));
// A model keeps both starters as replaceable members, so tests answer them from memory.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Messages.h"

namespace rf {

enum class BatchDialogKind { kOrbitzProcessing, kTravelwebProcessing };

// The model of a batch dialog, as the main dialog hands it to its window.
class BatchDialogModel {
public:
    virtual ~BatchDialogModel() = default;
    virtual BatchDialogKind Kind() const = 0;
};

// One row's hotel-data request; the lookup thread owns it.
struct HotelLookupJob {
    std::string path;          // the script and its query, below the service's script folder
    MessageTarget window;      // the dialog that receives the reply
    unsigned messageId = 0;    // the reply's message (WM_HOTEL_DATA_REPLY, WM_TRAVELWEB_DATA_REPLY)
    int rowId = 0;             // the row looked up (its number in BatchRows)
    int lookup = 0;            // which lookup of the row this is (the dialog numbers them)
};

// The reply the lookup thread posts (the message's payload); the dialog owns it.
struct HotelDataReply {
    std::string text;  // the whole reply: headers, an empty line and the body; empty on failure
    int length = 0;    // bytes of text; 0 on failure
    bool ok = false;   // the request succeeded (status 200 or 500)
    int rowId = 0;     // the job's row (kept on failure too; a failed reply is dropped all the same)
    int lookup = 0;    // the job's lookup number
};

// Posts a reply record to the dialog as the lookup thread does: wParam 0, the record as payload.
// False when the dialog is gone (the record is freed).
bool PostHotelDataReply(const MessageTarget& window, unsigned messageId, std::unique_ptr<HotelDataReply> reply);

// Starts a row's lookup on its worker thread.
using HotelLookupStarter = std::function<void(std::unique_ptr<HotelLookupJob> job)>;
// Sends a finished row's results to the service: a script and its query (below the script folder),
// fire and forget (no reply is read).
using BatchUploadStarter = std::function<void(const std::string& scriptAndQuery)>;

}  // namespace rf
