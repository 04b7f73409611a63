// The exports of the partner roles, written from the same ExportInput as the layouts:
//   - OrbitzUser: 41 comma-separated fields per grid row, no header;
//   - TravelwebAutomation: 56 '|'-separated fields per grid row, no header;
//   - VegasComUser and AllowTextOutput (nightly rate): one line per hotel, site and night;
//   - CendantUser: a header and 20N + 69 comma-separated fields per grid row (N the search's nights).
// Each writer takes what the layouts do not carry in a RoleExportInput. The partner slots are found
// by their site names in the search's slots, the last match counting.
//
// Every writer writes nothing for an empty location name. The OrbitzUser and Travelweb texts are
// written in one piece; the others one grid row at a time. Writers return false when a write
// failed.
#pragma once

#include <string>
#include <vector>

#include "results/ExportInput.h"
#include "results/ExportWriter.h"

class CNameValue;

namespace rf {

struct RoleExportInput {
    const CNameValue* aliases = nullptr;  // AliasMap: "TravelSiteID-HotelID" -> the site's key
    int daysToCheckIn = 0;                // from the search's day to its check-in
    bool galileoDescriptions = false;     // m_bGalileoRD: the Galileo rate descriptions are written
};

// The alias sites the role outputs read.
namespace aliassite {
constexpr int kHotelsCom = 2;
constexpr int kOrbitzCodes = 11;  // "chain:property" of the Orbitz partner interface
constexpr int kLodgingCom = 14;
constexpr int kTravelocity = 15;
constexpr int kExpedia = 17;
constexpr int kTravelwebCodes = 27;  // "chain:property" of the Travelweb partner
constexpr int kOrbitz = 30;
constexpr int kGalileo = 40;
constexpr int kOctopusTravel = 41;
constexpr int kHotelClub = 42;
constexpr int kTravelweb = 43;
}  // namespace aliassite

// The slot of the last name that matches, -1 when none does.
template <class Match>
int LastMatchingSlot(const std::vector<std::string>& names, Match match) {
    int slot = -1;
    for (std::size_t k = 0; k < names.size(); ++k)
        if (match(names[k])) slot = static_cast<int>(k);
    return slot;
}

// The four partner slots of the OrbitzUser export (-1: no slot), from the sites' own names:
// Orbitz ("Orbitz", or "Orbitz Merchant" in any case), Expedia (likewise), HotelsCom
// ("HotelDiscounts", or the HotelsCom name in any case) and Travelocity (in any case).
struct PartnerSlots {
    int orbitz = -1, expedia = -1, hotelsCom = -1, travelocity = -1;
};
PartnerSlots OrbitzUserPartnerSlots(const std::vector<std::string>& siteNames);

// The status text of an Orbitz total that holds a code of the batch Orbitz engine, as the login
// reply gives them (-1, -3, -4, -5, -6), while -OrbitzErrorCodes is on; empty otherwise and for a
// text shorter than two characters.
std::string OrbitzStatusText(double code);

bool WriteOrbitzUserExport(const ExportInput& in, const RoleExportInput& role, ExportSink& sink);
bool WriteTravelwebExport(const ExportInput& in, const RoleExportInput& role, ExportSink& sink);
bool WriteVegasComExport(const ExportInput& in, ExportSink& sink);
bool WriteNightlyRateCsv(const ExportInput& in, ExportSink& sink);
bool WriteCendantExport(const ExportInput& in, const RoleExportInput& role, ExportSink& sink);

}  // namespace rf
