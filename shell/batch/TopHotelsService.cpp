/*
 * Links the walk and the dialog in both directions: the walk's start hook turns a script into a
 * GET request, and the dialog's message hook passes the reply back to the walk.
 */
#include "shell/batch/TopHotelsService.h"

#include "shell/Session.h"

namespace rf {

void ConnectTopHotelsService(TopHotelsWalk& walk, TravelwebProcessingModel& dialog) {
    walk.m_fnStartSiteMap = [](const std::string& scriptAndQuery, MessageTarget window, int locationId,
                               std::uint64_t request) {
        auto get = std::make_unique<ServiceRequest>();
        get->path = ServiceScriptPath(scriptAndQuery);
        get->replyWindow = window;
        get->kind = kServiceSearchLog;
        get->LocationID = locationId;
        // The reply carries the request's number back.
        get->generation = request;
        StartServiceGet(std::move(get));
    };
    // The hook holds the walk by reference, so the walk must live for as long as the dialog
    // handles messages.
    dialog.m_fnTopHotelMessage = [&walk](Message& msg) {
        // False leaves any other message to the dialog.
        if (msg.id != WM_SERVICE_GET_REPLY) return false;
        if (std::unique_ptr<ServiceReply> reply = msg.Take<ServiceReply>())
            walk.OnRflMapReply(msg.generation, reply->success == 1 && reply->hasBody, reply->body);
        return true;
    };
}

}  // namespace rf
