/*
 * Wraps a hotel-data reply in a message and posts it, passing ownership along.
 */
#include "batch/BatchDialog.h"

namespace rf {

bool PostHotelDataReply(const MessageTarget& window, unsigned messageId, std::unique_ptr<HotelDataReply> reply) {
    Message msg(messageId, 0, 0);
    msg.Attach(std::move(reply));
    return window.Post(std::move(msg));
}

}  // namespace rf
