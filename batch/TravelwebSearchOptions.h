// The Travelweb Search Options dialog (template 279, caption "Travelweb Search Options") without its
// widgets: whether the Travelweb dialog's site searches also read each offer's cancellation policy
// and room type. The window shows the two checks and, on Ok, reads them back.
#pragma once

namespace rf {

struct TravelwebSearchOptionsModel {
    enum : int { IDC_CANCEL_POLICY = 1249, IDC_ROOM_TYPE = 1248 };
    bool getCancelPolicy = false;  // "Get &Cancellation Policy"
    bool getRoomType = false;      // "Get &Room Type"
};

}  // namespace rf
