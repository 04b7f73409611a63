// The Orbitz Processing dialog's feed threads: each asks the service for one list or batch with the
// standard service call (the service host, port and security settings, three attempts, no user
// name or password) and posts the reply to the dialog (batch/OrbitzFeeds.h). A dialog that is gone
// frees the reply.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "batch/OrbitzFeeds.h"

namespace rf {

// RF_GetOrbitzOMH.asp, posted as WM_ORBITZ_LIST_REPLY. Returns 0.
int FetchOmhListThread(MessageTarget window, const std::atomic<std::uint8_t>* stop = nullptr);
// RF_GetOrbitzOMHEx.asp or RF_GetOrbitzTravelweb.asp with the request's codes and keywords, posted
// as WM_ORBITZ_LIST_REPLY. Returns 0.
int FetchChainCodeListThread(std::unique_ptr<ChainCodeListRequest> request,
                             const std::atomic<std::uint8_t>* stop = nullptr);
// RF_GetOrbitzSearchData.asp, posted as WM_ORBITZ_BATCH_REPLY. Returns 0.
int FetchSearchBatchThread(std::unique_ptr<SearchBatchRequest> request, const std::atomic<std::uint8_t>* stop = nullptr);

// Each on a registered worker thread (closing the program stops it).
void StartFetchOmhList(MessageTarget window);
void StartFetchChainCodeList(std::unique_ptr<ChainCodeListRequest> request);
void StartFetchSearchBatch(std::unique_ptr<SearchBatchRequest> request);

}  // namespace rf
