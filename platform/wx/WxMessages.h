// The wx side of worker messages: a window receives rf::Message posts as events of type
// RF_EVT_MESSAGE, queued with wxQueueEvent, in the order they were posted.
#pragma once

#include <wx/event.h>

#include <memory>

#include "platform/Messages.h"

class RfMessageEvent final : public wxEvent {
public:
    explicit RfMessageEvent(rf::Message&& msg);
    // A clone carries the numbers only: the payload belongs to the one queued event.
    wxEvent* Clone() const override;
    rf::Message& Msg() { return msg_; }

private:
    rf::Message msg_;
};

wxDECLARE_EVENT(RF_EVT_MESSAGE, RfMessageEvent);

namespace rf {

// Delivers the posts of a MessageTarget to a wx event handler. A window holds one as a member
// and calls Unregister() first thing in its destructor; events still queued for the window are
// destroyed with it, and their payloads with them.
class WxMessageSink final : public MessageSink {
public:
    explicit WxMessageSink(wxEvtHandler* handler);
    ~WxMessageSink() override;
    WxMessageSink(const WxMessageSink&) = delete;
    WxMessageSink& operator=(const WxMessageSink&) = delete;

    MessageTarget Target() const { return reg_->Target(); }
    void Unregister() { reg_->Unregister(); }
    void Deliver(Message&& msg) override;

private:
    wxEvtHandler* handler_;
    std::unique_ptr<MessageTargetRegistration> reg_;
};

}  // namespace rf
