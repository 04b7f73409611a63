#include "foundation/ui/PropertySheetCustom.h"

#include <wx/button.h>

wxIMPLEMENT_DYNAMIC_CLASS(CPropertySheetCustom, wxAuiNotebook);

namespace {
// Single row of tabs that scrolls; pages are neither closed, moved nor split by the user.
constexpr long kSheetStyle = wxAUI_NB_TOP | wxAUI_NB_SCROLL_BUTTONS | wxTAB_TRAVERSAL;
}  // namespace

CPropertySheetCustom::CPropertySheetCustom(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
    Create(parent, id, pos, size);
}

CPropertySheetCustom::~CPropertySheetCustom() = default;

bool CPropertySheetCustom::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
    if (!wxAuiNotebook::Create(parent, id, pos, size, kSheetStyle)) return false;
    Bind(wxEVT_SIZE, &CPropertySheetCustom::OnSize, this);
    return true;
}

bool CPropertySheetCustom::OnInitDialog() {
    const wxSize size = GetSize();
    m_nMinWidth = size.GetWidth();
    m_nMinHeight = size.GetHeight();
    SetMinSize(size);
    m_rcClient = wxRect(wxPoint(0, 0), GetClientSize());
    m_bInitialising = false;
    return true;
}

void CPropertySheetCustom::OnSize(wxSizeEvent& e) {
    e.Skip();  // the notebook lays out its tab strip and pages itself
    const wxSize client = GetClientSize();
    if (m_bInitialising || client.GetWidth() == 0 || client.GetHeight() == 0) return;
    const int dx = client.GetWidth() - m_rcClient.GetWidth();
    const int dy = client.GetHeight() - m_rcClient.GetHeight();
    m_rcClient = wxRect(wxPoint(0, 0), client);
    if (dx == 0 && dy == 0) return;
    // Push buttons of the sheet itself keep their size and move with the bottom-right corner.
    for (wxWindow* child : GetChildren()) {
        // The kind is tested on the window itself: wxDynamicCast casts to the class before it tests.
        if (child->IsKindOf(wxCLASSINFO(wxButton))) child->Move(child->GetPosition() + wxPoint(dx, dy));
    }
}
