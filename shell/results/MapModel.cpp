/*
 * Shows a map in the page's browser and turns the centre the map page reports back into the
 * reference point of the hotels' distances. ReadMapCentre asks the view for the document; the
 * answer passes through ParseMapCentre and then ApplyMapCentre, which decides whether the main
 * dialog's reference point moves. Without a view neither showing nor reading does anything.
 */
#include "shell/results/MapModel.h"

#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "shell/RoomfinchDlg.h"

void MapModel::ShowMap(const std::string& url, const std::string& caption) {
    if (!m_pView) return;
    if (!url.empty()) {
        m_pView->NavigateTwoStep(url);
        m_pView->FocusBrowser();
    }
    if (!caption.empty()) m_pView->SetCaptionLine(caption);
}

void MapModel::ReadMapCentre() {
    if (!m_pView) return;
    // The callback holds a bare this, so the model must still exist when the view answers.
    m_pView->GetDocumentHtml([this](bool ok, const std::string& html) {
        double longitude = 0, latitude = 0;
        if (ok && ParseMapCentre(html, longitude, latitude)) ApplyMapCentre(longitude, latitude);
    });
}

namespace {

// One field from its "<INPUT" on: false without a "value=" after it.
bool ReadField(std::string_view html, std::size_t tag, double& longitude, double& latitude) {
    const std::size_t value = html.find("value=", tag);
    if (value == std::string_view::npos) return false;
    const std::size_t start = value + 6;
    std::size_t end = html.find('>', start);
    if (end == std::string_view::npos) end = html.size();
    const double number = rf::LeadingDouble(html.substr(start, end - start));
    const std::size_t name = html.find("name=", tag);
    // A "name=" behind the tag's end belongs to a later tag, so this one counts as read but sets
    // no coordinate. The name runs up to the '>', so it has to be the last attribute:
    // "value=-115.17 name=Longitude" sets the longitude to -115.17.
    if (name == std::string_view::npos || name + 5 > end) return true;
    const std::string_view fieldName = html.substr(name + 5, end - (name + 5));
    if (rf::EqualsNoCase(fieldName, "Longitude"))
        longitude = number;
    else if (rf::EqualsNoCase(fieldName, "Latitude"))
        latitude = number;
    return true;
}

}  // namespace

bool MapModel::ParseMapCentre(std::string_view html, double& longitude, double& latitude) {
    longitude = latitude = 0;
    const std::size_t first = html.find("<INPUT");
    if (first == std::string_view::npos || !ReadField(html, first, longitude, latitude)) return false;
    const std::size_t second = html.find("<INPUT", first + 1);
    return second != std::string_view::npos && ReadField(html, second, longitude, latitude);
}

void MapModel::ApplyMapCentre(double longitude, double latitude) {
    if (longitude == 0 && latitude == 0) {
        g_bSkipMapCentreUpdate = 0;
        return;
    }
    if (g_bSkipMapCentreUpdate) {
        g_bSkipMapCentreUpdate = 0;
        return;
    }
    if (!m_pMainDlg) return;
    CRoomfinchDlg& dlg = *m_pMainDlg;
    // An unmoved centre stops here, which spares the recalculation of every distance.
    if (latitude == dlg.m_dRefLatitude && longitude == dlg.m_dRefLongitude) return;
    dlg.m_dRefLatitude = latitude;
    dlg.m_dRefLongitude = longitude;
    dlg.UpdateHotelDistances();
}
