// The merge of posted offers: each HOTEL_ROOM_INFO a site engine posts is matched to a hotel
// through the alias lookup, priced in the user's currency, merged into that hotel's slot for the
// site in the result table, and the hotel's grid row brought up to date.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "foundation/Downloader.h"
#include "foundation/FileUtil.h"
#include "foundation/HttpClient.h"
#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "results/HotelRatesModel.h"
#include "results/ResultFigures.h"
#include "results/ResultTable.h"
#include "search/SiteSearch.h"
#include "shell/Globals.h"
#include "shell/ImplementationSettings.h"
#include "shell/RoomfinchDlg.h"

namespace {

constexpr const char kSeeBookingPage[] = "See booking page";

// Copies the offer's own values (not the chain) into a SiteRate.
void TakeOffer(SiteRate& rate, const HOTEL_ROOM_INFO& rec) {
    rate.nNights = rec.nNights;
    rate.bExpediaSpecialRate = rec.bExpediaSpecialRate;
    rate.bRateSourceLDC = rec.bRateSourceLDC;
    rate.bRateSourceLDP = rec.bRateSourceLDP;
    rate.bRateSourceGTA = rec.bRateSourceGTA;
    rate.bExpediaPromotion = rec.bExpediaPromotion;
    rate.bOrbitzPromotion = rec.bOrbitzPromotion;
    rate.bA1Promotion = rec.bA1Promotion;
    rate.bTravelocitySpecialRate = rec.bTravelocitySpecialRate;
    rate.szRateSource = rf::CutToField(rec.szRateSource, rf::field::kRateSource);
    rate.nTravelSiteID = rec.nTravelSiteID;
    rate.dSubtotal = rec.dSubtotal;
    rate.dTaxes = rec.dTaxes;
    rate.dTotal = rec.dTotal;
}

// Nightly rates into an existing array, for as many nights as both hold.
void CopyNightlyRates(std::vector<double>& into, const std::vector<double>& from) {
    const std::size_t n = std::min(into.size(), from.size());
    std::copy(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(n), into.begin());
}

template <class T>
void KeepWhenPositive(T& field, T value) {
    if (value > 0) field = value;
}
template <class T>
void KeepWhenStar(T& field, T value) {
    if (value >= 1 && value <= 5) field = value;
}
void KeepWhenText(std::string& field, std::string_view value, std::size_t size) {
    if (!value.empty()) field = rf::CutToField(value, size);
}

// The hotel-wide values of an offer (ranks, ratings, partner prices, codes, descriptions and the
// Galileo figures); the star rating is recomputed from them.
void ApplyRecordFields(const CRoomfinchDlg& dlg, HotelResult& r, const HOTEL_ROOM_INFO& rec, int hotelClass) {
    if (rec.nPartnerTag == 1) {
        if (rec.dOrbitzRegularTotal != 0) {
            r.dOrbitzRegularTotal = rec.dOrbitzRegularTotal;
            r.dOrbitzRegularAverage = rec.dOrbitzRegularAverage;
            r.dOrbitzRegularExtras = rec.dOrbitzRegularExtras;
        }
        if (rec.dOrbitzHighestRegularTotal != 0) r.dOrbitzHighestRegularTotal = rec.dOrbitzHighestRegularTotal;
        if (rec.dOrbitzSaverTotal != 0) {
            r.dOrbitzSaverTotal = rec.dOrbitzSaverTotal;
            r.dOrbitzSaverAverage = rec.dOrbitzSaverAverage;
            r.dOrbitzSaverExtras = rec.dOrbitzSaverExtras;
        }
    }
    KeepWhenPositive(r.nExpediaRank, rec.nExpediaRank);
    KeepWhenStar(r.nExpediaStars, rec.nExpediaStars);
    KeepWhenPositive(r.nHotelsComRank, rec.nHotelsComRank);
    KeepWhenStar(r.dStars, rec.dStars);
    KeepWhenStar(r.dRating, rec.dRating);
    KeepWhenStar(r.nWorldResStars, rec.nWorldResStars);
    KeepWhenStar(r.nOneTravelStars, rec.nOneTravelStars);
    KeepWhenStar(r.nOrbitzStars, rec.nOrbitzStars);
    KeepWhenStar(r.nHotelClubStars, rec.nHotelClubStars);
    KeepWhenStar(r.dSkooshRating, rec.dSkooshRating);
    KeepWhenStar(r.dHermesRating, rec.dHermesRating);
    KeepWhenStar(r.dNrbRating, rec.dNrbRating);
    KeepWhenStar(r.nTripResStars, rec.nTripResStars);
    if (rec.nTravelSiteID == 30) r.bOrbitzDetailFailed = rec.bOrbitzDetailFailed;
    KeepWhenStar(r.nTravelocityStars, rec.nTravelocityStars);
    KeepWhenStar(r.nTravelocityDiamonds, rec.nTravelocityDiamonds);
    KeepWhenPositive(r.nOrbitzRank, rec.nOrbitzRank);
    KeepWhenPositive(r.nTravelocityRank, rec.nTravelocityRank);
    KeepWhenStar(r.nOctopusTravelStars, rec.nOctopusTravelStars);
    KeepWhenStar(r.nNexresStars, rec.nNexresStars);
    KeepWhenText(r.szChainCode, rec.szChainCode, rf::field::kChainCode);
    KeepWhenText(r.szPropertyCode, rec.szPropertyCode, rf::field::kPropertyCode);
    KeepWhenText(r.szRoomMasterID, rec.szRoomMasterID, rf::field::kRoomMasterID);
    KeepWhenText(r.szAAARateDescription, rec.szAAARateDescription, rf::field::kRateDescription);
    KeepWhenText(r.szCUXRateDescription, rec.szCUXRateDescription, rf::field::kRateDescription);
    KeepWhenText(r.szTHRRateDescription, rec.szTHRRateDescription, rf::field::kRateDescription);
    KeepWhenText(r.szWEBHTLRateDescription, rec.szWEBHTLRateDescription, rf::field::kRateDescription);
    KeepWhenText(r.szLowestRateDescription, rec.szLowestRateDescription, rf::field::kRateDescription);
    KeepWhenText(r.szHighestRateDescription, rec.szHighestRateDescription, rf::field::kRateDescription);
    r.nStars = dlg.AverageStarRating(&r, hotelClass);
    const auto pair = [](double& total, double& withTax, double recTotal, double recWithTax) {
        if (recTotal > 0) {
            total = recTotal;
            withTax = recWithTax;
        }
    };
    pair(r.dAAATotal, r.dAAATotalWithTax, rec.dAAATotal, rec.dAAATotalWithTax);
    pair(r.dCUXTotal, r.dCUXTotalWithTax, rec.dCUXTotal, rec.dCUXTotalWithTax);
    pair(r.dTHRTotal, r.dTHRTotalWithTax, rec.dTHRTotal, rec.dTHRTotalWithTax);
    pair(r.dWEBHTLTotal, r.dWEBHTLTotalWithTax, rec.dWEBHTLTotal, rec.dWEBHTLTotalWithTax);
    pair(r.dHighestTotal, r.dHighestTotalWithTax, rec.dHighestTotal, rec.dHighestTotalWithTax);
}

void KeepOrbitzDescriptions(HotelResult& r, const HOTEL_ROOM_INFO& rec) {
    KeepWhenText(r.szOrbitzSaverDescription, rec.szOrbitzSaverDescription, rf::field::kRateDescription);
    KeepWhenText(r.szOrbitzRegularDescription, rec.szOrbitzRegularDescription, rf::field::kRateDescription);
}

// The hotel name of an unknown offer as the alias maintenance lists it.
std::string CleanUnknownName(std::string_view posted, int travelSiteId) {
    std::string name;
    for (char c : posted) {
        if (c != '\'') name += c;
    }
    const auto replaceAll = [&](std::string_view from, std::string_view to) {
        std::string out;
        std::size_t pos = 0;
        for (std::size_t hit; (hit = name.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
            out.append(name, pos, hit - pos);
            out += to;
        }
        out.append(name, pos, std::string::npos);
        name = std::move(out);
    };
    replaceAll("&amp;", "and");
    replaceAll(" & ", " and ");
    replaceAll("&", "and");
    if (travelSiteId == 2) TitleCase(name);
    return name;
}

// The extension of a thumbnail file: the URL's last three characters, when they are letters or
// digits (anything else could reach outside the thumbnail folder); empty otherwise.
std::string ThumbnailExtension(std::string_view url) {
    if (url.size() < 3) return std::string();
    std::string ext(url.substr(url.size() - 3));
    for (char c : ext) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum) return std::string();
    }
    return ext;
}

// The offer's room type, or "See booking page" when it gives none.
std::string RateRoomText(const HOTEL_ROOM_INFO& rec) {
    return rec.szRoomType.empty() ? std::string(kSeeBookingPage) : rec.szRoomType.str();
}

// The offer's cancellation policy; without one, the site's cancellation fee text of the login's
// site list, or "See booking page" for a site that is not listed.
std::string RateCancellationText(const CRoomfinchDlg& dlg, const HOTEL_ROOM_INFO& rec) {
    if (!rec.szCancellationPolicy.empty()) return rec.szCancellationPolicy.str();
    if (const CNameValue* site = dlg.TravelSites.FindByInt("TravelSiteID", rec.nTravelSiteID)) {
        return site->Get("CancelationFee");
    }
    return kSeeBookingPage;
}

// An offer of a hotel the alias lookup does not know: the unknown-hotels log and, in alias mode,
// the list of unknown hotels the alias maintenance works on.
void LogUnknownHotel(CRoomfinchDlg& dlg, const HOTEL_ROOM_INFO& rec) {
    if (g_bLogHotels) {
        const std::string path = g_strProgramFolder + "NewHotels.txt";
        if (std::FILE* f = std::fopen(path.c_str(), "ab")) {
            const std::string line = "TravelSite: " + rf::FormatInt(rec.nTravelSiteID) + " - Hotel (" +
                                     rec.szHotelName.str() + ") $" + rf::FormatDouble(rec.dSubtotal, 2) + "\r\n";
            std::fwrite(line.data(), 1, line.size(), f);
            std::fclose(f);
        }
    }
    if (!g_bEditAliases || dlg.UserInfo.GetInt("Admin") != 1) return;
    const bool allCities = !dlg.m_pRatesTab || dlg.m_pRatesTab->m_bAllCities;
    if (!allCities && !rf::EqualsNoCase(rec.szCity, dlg.m_strCity)) return;

    const std::string hotelName = CleanUnknownName(rec.szHotelName, rec.nTravelSiteID);
    for (const CNameValue* known : dlg.UnknownHotelList) {
        if (known->GetInt("TravelSiteID") == rec.nTravelSiteID &&
            rf::EqualsNoCase(known->Get("HotelName"), hotelName)) {
            return;
        }
    }
    auto unknown = std::make_unique<CNameValue>();
    unknown->Set("HotelName", hotelName);
    unknown->Set("Alias", rec.szHotelName);
    std::string address = rec.szStreet.str();
    NumberWordToDigits(address);
    unknown->Set("Address", address);
    unknown->Set("City", StripTags(rec.szCity));
    unknown->Set("State", StripTags(rec.szState));
    unknown->Set("Zip", StripTags(rec.szZip));
    unknown->Set("Country", rec.szCountry.empty() ? std::string("USA") : rec.szCountry.str());
    unknown->SetInt("Class", 0);
    unknown->SetInt("TravelSiteID", rec.nTravelSiteID);
    unknown->SetDouble("Total", rec.dTotal);
    dlg.UnknownHotelList.Add(std::move(unknown));

    dlg.m_strStatusText = "Processing unknown \"" + hotelName + "\" (" + rf::FormatInt(rec.nTravelSiteID) + ")";
    if (dlg.m_pView) dlg.m_pView->SetStatusLine(dlg.m_strStatusText);
}

// Downloads the hotel's thumbnail into the data folder when it has none yet, and reports the file
// to the service when asked to.
void FetchThumbnail(const HOTEL_ROOM_INFO& rec, const CNameValue& hotel) {
    const std::string url = rec.szThumbnailURL.str();
    const std::string ext = ThumbnailExtension(url);
    if (ext.empty()) return;
    const int locationId = hotel.GetInt("LocationID");
    const int hotelId = hotel.GetInt("HotelID");
    // The thumbnails live in the data folder, one folder per location.
    const std::string folder = g_strProgramFolder + rf::FormatInt(locationId);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string relative = rf::FormatInt(locationId) + "/" + rf::FormatInt(hotelId) + "." + ext;
    const std::string file = g_strProgramFolder + relative;
    if (FileExists(file) || hotel.Get("ThumbnailURL").size() >= 6) return;
    if (!DownloadFile(url.c_str(), file.c_str(), nullptr, nullptr) || !g_bSetImageURL) return;
    std::string encoded = relative;
    UrlEncode(encoded);
    const std::string path = "/Roomfinch/scripts/License/RF_UpdateThumbnailURL.asp?HotelID=" + rf::FormatInt(hotelId) +
                             "&ThumbnailURL=" + encoded;
    std::string reply;  // the service's answer is not read
    HttpGetUrl(rf::ServicePage(path.c_str()), &reply);
}

}  // namespace

int CRoomfinchDlg::OnHotelRate(rf::Message& msg) {
    std::unique_ptr<HOTEL_ROOM_INFO> rec = msg.Take<HOTEL_ROOM_INFO>();
    if (!rec) return 0;
    try {
        MergeHotelRate(std::move(rec));
    } catch (...) {
        // The merge of this record is abandoned; the record is freed on the way out.
    }
    return 0;
}

void CRoomfinchDlg::MergeHotelRate(std::unique_ptr<HOTEL_ROOM_INFO> rec) {
    if (m_bClosing || !rec) return;
    HOTEL_ROOM_INFO& r0 = *rec;

    // Taxes switch.
    if (!g_bTaxIncluded) {
        r0.dTaxes = 0;
        r0.dTotal = r0.dSubtotal;
    }

    // CendantUser idle stop: every offer restarts the idle count.
    if (UserInfo.GetInt("CendantUser") == 1) {
        m_nIdleSeconds = 0;
        if (m_nIdleTimer == -1 && m_pView) m_nIdleTimer = m_pView->Timers().SetTimer(rf::kCendantIdleTimer, 1000);
    }

    const CNameValue* hotel = FindHotelBySiteName(r0.szHotelName, r0.nTravelSiteID, m_nLocationID);
    if (!hotel) {
        LogUnknownHotel(*this, r0);
        return;
    }
    if (hotel->GetInt("LocationID") != m_nLocationID) return;
    if (hotel->GetInt("Enabled") != 1 && UserInfo.GetInt("Admin") == 0) return;

    if (g_bDownloadImages && r0.szThumbnailURL.size() > 10) FetchThumbnail(r0, *hotel);

    const bool allCities = !m_pRatesTab || m_pRatesTab->m_bAllCities;
    if (!allCities && !rf::EqualsNoCase(hotel->Get("City"), m_strCity)) return;

    // Currency: prices arrive in US dollars; the rate is the dollar value of one unit.
    const double rate = UserInfo.GetDouble("CurrencyRate");
    if (rate > 0 && rate != 1) {
        for (double* p : {&r0.dTaxes, &r0.dOrbitzSaverTotal, &r0.dOrbitzRegularTotal, &r0.dOrbitzSaverExtras,
                          &r0.dOrbitzRegularExtras, &r0.dOrbitzHighestRegularTotal, &r0.dOrbitzSaverAverage,
                          &r0.dOrbitzRegularAverage, &r0.dSubtotal, &r0.dTotal}) {
            *p /= rate;
        }
        for (double& night : r0.pNightlyRates) night /= rate;
    }

    // Records of a site without a column in this search are dropped.
    const int k = SiteColumnIndex(r0.nTravelSiteID);
    if (k < 0) return;
    const int hotelId = hotel->GetInt("HotelID");
    const int hotelClass = hotel->GetInt("Class");
    const std::int32_t now = static_cast<std::int32_t>(m_pView ? m_pView->Timers().Now() : std::time(nullptr));
    ListModel* grid = m_pRatesTab ? &m_pRatesTab->m_List : nullptr;

    if (HotelResult* const existing = ResultTable.Find(hotelId); existing) {
        HotelResult* r = existing;
        SiteRate* h = r->Slot(k);
        if (!h) return;  // a slot the result was not made with
        r->tUpdated = now;
        bool changed = false;
        ApplyRecordFields(*this, *r, r0, hotelClass);

        // An offer that is dearer than the head, equal to it, or has no price goes into the chain.
        if (h->dTotal > 0 && (h->dTotal <= r0.dTotal || r0.dTotal <= 0)) {
            auto node = std::make_unique<SiteRate>();
            TakeOffer(*node, r0);
            node->pszBooking = r0.pszBooking;
            node->BookingKind = r0.BookingKind;
            node->pNightlyRates = r0.pNightlyRates;
            node->pszCancellation = RateCancellationText(*this, r0);
            node->pszRoomType = RateRoomText(r0);
            std::unique_ptr<SiteRate>* link = &h->pNext;
            while (*link && (*link)->dTotal <= node->dTotal) link = &(*link)->pNext;
            node->pNext = std::move(*link);
            *link = std::move(node);
        } else {
            const double oldHead = h->dTotal;
            if (h->dTotal > 0) {
                std::unique_ptr<SiteRate> old = h->CopyOffer();
                old->pNext = std::move(h->pNext);
                h->pNext = std::move(old);
            }
            TakeOffer(*h, r0);
            CopyNightlyRates(h->pNightlyRates, r0.pNightlyRates);
            // The head's booking belongs to its own offer.
            h->pszBooking = r0.pszBooking;
            h->BookingKind = r0.BookingKind;
            h->pszRoomType = RateRoomText(r0);
            h->pszCancellation = RateCancellationText(*this, r0);
            KeepOrbitzDescriptions(*r, r0);

            // The highest total is the largest head total, so it can fall only when this head held it.
            if (oldHead >= r->dHighestPrice) {
                double highest = 0;
                for (const SiteRate& head : r->pSiteRates) highest = std::max(highest, head.dTotal);
                if (highest < r->dHighestPrice) {
                    r->dHighestPrice = highest;
                    changed = true;
                }
            }
            if (grid && m_pRatesTab) {
                const int row = grid->FindRowByItemData(hotelId);
                if (row >= 0) {
                    grid->SetCellText(row, rf::grid::kFirstSite + k, m_pRatesTab->PriceText(h->dTotal));
                    grid->SetCellText(row, rf::grid::kRating, r->nStars != 0 ? rf::FormatInt(r->nStars) : "n/a");
                    if (m_pView) m_pView->RefreshGridRows(row, 1);
                } else if (IsHotelShown(*this, *r, *hotel, *this, m_bWatchList != 0, &HotelierHotelList)) {
                    m_pRatesTab->AppendHotelRow(*r);
                    if (m_pView) m_pView->RefreshGrid();
                }
            }
        }

        // Lowest and highest totals; an offer without a price changes neither.
        if (h->dTotal > 0) {
            if (r->dLowestPrice <= 0 || h->dTotal < r->dLowestPrice) {
                r->dLowestPrice = h->dTotal;
                changed = true;
            }
            if (r->dHighestPrice <= 0 || h->dTotal > r->dHighestPrice) {
                r->dHighestPrice = h->dTotal;
                changed = true;
            }
        }
        if (changed && grid && m_pRatesTab) {
            const int row = grid->FindRowByItemData(hotelId);
            if (row >= 0) {
                grid->SetCellText(row, rf::grid::kBestTotal, m_pRatesTab->PriceText(r->dLowestPrice));
                grid->SetCellText(row, rf::grid::kSavings, m_pRatesTab->PriceText(r->dHighestPrice - r->dLowestPrice));
                if (m_pView) m_pView->RefreshGridRows(row, 1);
            }
        }
    } else {
        const int slots = static_cast<int>(SiteColumns.GetCount());
        if (k >= slots) return;
        const int nights = m_pRatesTab ? m_pRatesTab->m_nNights : r0.nNights;
        std::unique_ptr<HotelResult> made = HotelResult::Make(hotelId, slots, nights);
        HotelResult& r = *made;
        r.szName = rf::CutToField(hotel->Get("Name"), rf::field::kHotelName);
        r.szCity = rf::CutToField(hotel->Get("City"), rf::field::kCity);
        r.tUpdated = now;
        if (const CNameValue* coupon = CouponList.FindByInt("HotelID", hotelId)) {
            r.szCouponSource = rf::CutToField(coupon->Get("Source"), rf::field::kCouponSource);
            r.szCouponURL = rf::CutToField(coupon->Get("URL"), rf::field::kCouponURL);
        }
        SiteRate& h = r.pSiteRates[static_cast<std::size_t>(k)];
        TakeOffer(h, r0);
        CopyNightlyRates(h.pNightlyRates, r0.pNightlyRates);
        h.pszBooking = r0.pszBooking;
        h.BookingKind = r0.BookingKind;
        if (r0.dTotal > 0) r.dLowestPrice = r.dHighestPrice = r0.dTotal;
        ApplyRecordFields(*this, r, r0, hotelClass);
        r.nNights = r0.nNights;
        r.dDistance = GreatCircleMiles(hotel->GetDouble("Latitude"), hotel->GetDouble("Longitude"), m_dRefLatitude,
                                       m_dRefLongitude);
        h.pszRoomType = RateRoomText(r0);
        KeepOrbitzDescriptions(r, r0);
        h.pszCancellation = RateCancellationText(*this, r0);
        ResultTable.Add(std::move(made));
        if (m_pRatesTab && IsHotelShown(*this, r, *hotel, *this, m_bWatchList != 0, &HotelierHotelList)) {
            m_pRatesTab->AppendHotelRow(r);
            if (m_pView) m_pView->RefreshGrid();
        }
    }

    // The results page is rewritten on the first merge of a search, then on every 30th.
    if (m_nRatesMerged == 0) m_nRatesMerged = 29;
    ++m_nRatesMerged;
    // Every 30th merge rewrites the results page (m_pResultsTab) once that page exists.
}
