// The batch dialogs' calls of the service: a row's hotel-data lookup on a worker thread of its own,
// and the upload of a finished row through the session's request thread. The dialogs' models keep
// them as their starters (batch/BatchDialog.h); OnImportOrbitzFile and OnImportTravelwebFile hand
// them over.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "batch/BatchDialog.h"

namespace rf {

// The lookup: one GET of the job's path by the standard service call (the service host and port,
// 3 attempts). Success (status 200 or 500) posts the whole reply with ok true; failure a reply
// with ok false and no text. Either goes to the job's window with its message id; a window that is
// gone frees it. stop ends the request early. Returns 0.
int HotelLookupThread(std::unique_ptr<HotelLookupJob> job, const std::atomic<std::uint8_t>* stop = nullptr);
// Starts it on a registered worker thread (closing the program stops it); the worker's id.
std::uint64_t StartHotelLookupThread(std::unique_ptr<HotelLookupJob> job);

// Hands the script and query to the session's request thread as a result log (kind 1): no reply
// window, the reply is not read.
void StartBatchUpload(const std::string& scriptAndQuery);

}  // namespace rf
