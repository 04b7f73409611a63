/*
 * Carries messages from a posting thread to a window: Deliver moves each message into an
 * RfMessageEvent and queues it for the handler.
 */
#include "platform/wx/WxMessages.h"

wxDEFINE_EVENT(RF_EVT_MESSAGE, RfMessageEvent);

RfMessageEvent::RfMessageEvent(rf::Message&& msg) : wxEvent(0, RF_EVT_MESSAGE), msg_(std::move(msg)) {}

wxEvent* RfMessageEvent::Clone() const {
    // The constructor call passes just the three numbers, so generation and contextId are copied
    // separately; the payload stays with the original.
    rf::Message copy(msg_.id, msg_.wParam, msg_.lParam);
    copy.generation = msg_.generation;
    copy.contextId = msg_.contextId;
    return new RfMessageEvent(std::move(copy));
}

namespace rf {

WxMessageSink::WxMessageSink(wxEvtHandler* handler)
    : handler_(handler), reg_(std::make_unique<MessageTargetRegistration>(this)) {}

WxMessageSink::~WxMessageSink() { reg_->Unregister(); }

void WxMessageSink::Deliver(Message&& msg) {
    // wxQueueEvent is safe from any thread and takes ownership of the event.
    wxQueueEvent(handler_, new RfMessageEvent(std::move(msg)));
}

}  // namespace rf
