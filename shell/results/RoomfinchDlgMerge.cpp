// The merge of posted offers: each HOTEL_ROOM_INFO a site engine posts is matched to a hotel
// through the alias lookup, priced in the user's currency, merged into that hotel's slot for the
// site in the result table, and the hotel's grid row brought up to date.
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/File.h"
#include "foundation/Downloader.h"
#include "foundation/FileUtil.h"
#include "foundation/HttpClient.h"
#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "shell/results/HotelRatesModel.h"
#include "results/ResultFigures.h"
#include "results/ResultTable.h"
#include "search/SiteSearch.h"
#include "foundation/Globals.h"
#include "foundation/ImplementationSettings.h"
#include "shell/RoomfinchDlg.h"

namespace {

constexpr const char kSeeBookingPage[] = "See booking page";

// The merge owns the record and frees it when it is done, so its texts are handed over, not
// copied: TakeCut takes a field's text, cut to a field of `size` bytes.
template <std::size_t N>
std::string TakeCut(rf::FixedText<N>& from, std::size_t size) {
    std::string text = from.Take();
    if (text.size() >= size) text.resize(size > 0 ? size - 1 : 0);
    return text;
}

// Puts a text the offer does not bring ("See booking page", a site's fee) into `into`. Such a text
// would need a buffer of its own for every offer; the record's hotel name, which the merge no
// longer reads once the hotel is found, lends its buffer when `into` has none large enough.
void AssignText(std::string& into, std::string_view text, HOTEL_ROOM_INFO& rec) {
    if (into.capacity() < text.size() && rec.szHotelName.str().capacity() >= text.size()) into = rec.szHotelName.Take();
    into.assign(text);
}

// The offer's room type, or "See booking page" when it gives none.
void TakeRoomText(std::string& into, HOTEL_ROOM_INFO& rec) {
    if (rec.szRoomType.empty()) {
        AssignText(into, kSeeBookingPage, rec);
    } else {
        into = rec.szRoomType.Take();
    }
}

// The offer's cancellation policy; without one, the site's cancellation fee text of the login's
// site list, or "See booking page" for a site that is not listed.
void TakeCancellationText(const CRoomfinchDlg& dlg, std::string& into, HOTEL_ROOM_INFO& rec) {
    if (!rec.szCancellationPolicy.empty()) {
        into = rec.szCancellationPolicy.Take();
    } else if (const std::string* fee = dlg.MergeValues.CancellationFeeOf(dlg.TravelSites, rec.nTravelSiteID)) {
        AssignText(into, *fee, rec);
    } else {
        AssignText(into, kSeeBookingPage, rec);
    }
}

// Hands the offer over to a SiteRate: its values, marks, booking text and kind, room and
// cancellation texts (not the nightly rates, nor the chain). Only once the offer's hotel is found:
// the record's hotel name may go with it.
void TakeOffer(const CRoomfinchDlg& dlg, SiteRate& rate, HOTEL_ROOM_INFO& rec) {
    rate.nNights = rec.nNights;
    rate.bExpediaSpecialRate = rec.bExpediaSpecialRate;
    rate.bRateSourceLDC = rec.bRateSourceLDC;
    rate.bRateSourceLDP = rec.bRateSourceLDP;
    rate.bRateSourceGTA = rec.bRateSourceGTA;
    rate.bExpediaPromotion = rec.bExpediaPromotion;
    rate.bOrbitzPromotion = rec.bOrbitzPromotion;
    rate.bA1Promotion = rec.bA1Promotion;
    rate.bTravelocitySpecialRate = rec.bTravelocitySpecialRate;
    rate.szRateSource = TakeCut(rec.szRateSource, rf::field::kRateSource);
    rate.nTravelSiteID = rec.nTravelSiteID;
    rate.dSubtotal = rec.dSubtotal;
    rate.dTaxes = rec.dTaxes;
    rate.dTotal = rec.dTotal;
    rate.pszBooking = std::move(rec.pszBooking);
    rate.BookingKind = rec.BookingKind;
    TakeRoomText(rate.pszRoomType, rec);
    TakeCancellationText(dlg, rate.pszCancellation, rec);
}

// Nightly rates into a head's array, for as many nights as both hold; nights the offer does not
// give read 0, so the head never shows the nightly rates of the offer it replaced.
void CopyNightlyRates(NightlyRates& into, const std::vector<double>& from) {
    const std::size_t n = std::min(into.size(), from.size());
    std::copy(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(n), into.begin());
    std::fill(into.begin() + static_cast<std::ptrdiff_t>(n), into.end(), 0.0);
}

template <class T>
void KeepWhenPositive(T& field, T value) {
    if (value > 0) field = value;
}
template <class T>
void KeepWhenStar(T& field, T value) {
    if (value >= 1 && value <= 5) field = value;
}
template <std::size_t N>
void KeepWhenText(std::string& field, rf::FixedText<N>& value, std::size_t size) {
    if (!value.empty()) field = TakeCut(value, size);
}

// The hotel-wide values of an offer (ranks, ratings, partner prices, codes, descriptions and the
// Galileo figures); the star rating is recomputed from them.
void ApplyRecordFields(const CRoomfinchDlg& dlg, HotelResult& r, HOTEL_ROOM_INFO& rec, int hotelClass) {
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

void KeepOrbitzDescriptions(HotelResult& r, HOTEL_ROOM_INFO& rec) {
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

// An unknown hotel's site and name, the name compared without regard to case.
std::string UnknownHotelKey(int travelSiteId, std::string_view hotelName) {
    std::string key = rf::FormatInt(travelSiteId);
    key += '\t';
    key += hotelName;
    rf::MakeLower(key);
    return key;
}

// An offer of a hotel the alias lookup does not know: the unknown-hotels log and, in alias mode,
// the list of unknown hotels the alias maintenance works on.
void LogUnknownHotel(CRoomfinchDlg& dlg, const HOTEL_ROOM_INFO& rec) {
    if (g_bLogHotels) {
        const std::string path = g_strProgramFolder + "NewHotels.txt";
        CDiskFile log(path, CDiskFile::modeAppend, 0600);  // the user's alone
        if (log.IsOpen()) {
            const std::string line = "TravelSite: " + rf::FormatInt(rec.nTravelSiteID) + " - Hotel (" +
                                     rec.szHotelName.str() + ") $" + rf::FormatDouble(rec.dSubtotal, 2) + "\r\n";
            log.Write(line);
        }
    }
    if (!g_bEditAliases || dlg.MergeValues.UserOf(dlg.UserInfo).admin != 1) return;
    const bool allCities = !dlg.m_pRatesTab || dlg.m_pRatesTab->m_bAllCities;
    if (!allCities && !rf::EqualsNoCase(rec.szCity, dlg.m_strCity)) return;

    const std::string hotelName = CleanUnknownName(rec.szHotelName, rec.nTravelSiteID);
    auto& index = dlg.UnknownHotelKeys;
    if (index.listRevision != dlg.UnknownHotelList.Revision()) {
        index.keys.clear();
        for (const CNameValue* known : dlg.UnknownHotelList)
            index.keys.insert(UnknownHotelKey(known->GetInt("TravelSiteID"), known->Get("HotelName")));
        index.listRevision = dlg.UnknownHotelList.Revision();
    }
    if (!index.keys.insert(UnknownHotelKey(rec.nTravelSiteID, hotelName)).second) return;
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
    index.listRevision = dlg.UnknownHotelList.Revision();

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

// The grid texts of a result's row after its prices changed: the best total when the lowest total
// changed, the savings in any case.
void SetPriceCells(CRoomfinchDlg& dlg, int row, const HotelResult& r, bool lowestChanged) {
    ListModel& grid = dlg.m_pRatesTab->m_List;
    HotelRatesModel::PriceBuffer buffer;
    if (lowestChanged) grid.AssignCellText(row, rf::grid::kBestTotal, dlg.m_pRatesTab->PriceText(r.dLowestPrice, buffer));
    grid.AssignCellText(row, rf::grid::kSavings, dlg.m_pRatesTab->PriceText(r.dHighestPrice - r.dLowestPrice, buffer));
    if (dlg.m_pView) dlg.m_pView->RefreshGridRows(row, 1);
}

using MergeHotel = MergeHotelIndex::Hotel;

// Appends the row of a result when the shown test lets the hotel through.
void AppendRowWhenShown(CRoomfinchDlg& dlg, const HotelResult& r, const CNameValue& hotel) {
    if (!IsHotelShown(dlg, r, hotel, dlg, dlg.m_bWatchList != 0, &dlg.HotelierHotelList)) return;
    dlg.m_pRatesTab->AppendHotelRow(r);
    if (dlg.m_pView) dlg.m_pView->RefreshGrid();
}

// Merges an offer into slot k (head h) of the hotel's result: a cheaper offer (or the first) takes
// the head, whose old offer moves into the chain; a dearer, equal or unpriced one goes into the
// chain. The hotel's grid row follows.
void MergeIntoResult(CRoomfinchDlg& dlg, HotelResult& r, SiteRate& h, MergeHotel& hotel, HOTEL_ROOM_INFO& rec, int k,
                     std::int32_t now) {
    HotelRatesModel* page = dlg.m_pRatesTab;
    // A dearer offer walks the chain from its first node, an offer for an empty head writes the
    // head's nightly array: each is asked for now, to arrive while the hotel's fields are brought up
    // to date.
    if (h.pNext) __builtin_prefetch(h.pNext.get());
    if (h.dTotal <= 0) __builtin_prefetch(h.pNightlyRates.data(), 1);
    r.tUpdated = now;
    bool changed = false;
    ApplyRecordFields(dlg, r, rec, hotel.hotelClass);

    if (h.dTotal > 0 && (h.dTotal <= rec.dTotal || rec.dTotal <= 0)) {
        auto node = std::make_unique<SiteRate>();
        node->pNightlyRates.assign(rec.pNightlyRates.begin(), rec.pNightlyRates.end());
        TakeOffer(dlg, *node, rec);
        std::unique_ptr<SiteRate>* link = &h.pNext;
        while (*link && (*link)->dTotal <= node->dTotal) link = &(*link)->pNext;
        node->pNext = std::move(*link);
        *link = std::move(node);
    } else {
        const double oldHead = h.dTotal;
        if (oldHead > 0) {
            // The old head, with the chain behind it, moves into a node as it is; the head gets a
            // nightly array of the nights it holds, with the offer's.
            auto old = std::make_unique<SiteRate>();
            NightlyRates nights(h.pNightlyRates.size());
            CopyNightlyRates(nights, rec.pNightlyRates);
            *old = std::move(h);
            h.pNext = std::move(old);
            h.pNightlyRates = std::move(nights);
        } else {
            CopyNightlyRates(h.pNightlyRates, rec.pNightlyRates);
        }
        TakeOffer(dlg, h, rec);  // the booking text too: the head books its own offer
        KeepOrbitzDescriptions(r, rec);
        // The highest total is the largest head total, so it can fall only when this head held it.
        if (oldHead >= r.dHighestPrice) {
            double highest = 0;
            for (const SiteRate& head : r.pSiteRates) highest = std::max(highest, head.dTotal);
            if (highest < r.dHighestPrice) {
                r.dHighestPrice = highest;
                changed = true;
            }
        }
        if (page) {
            const int row = MergeHotelIndex::RowOf(hotel, page->m_List);
            if (row >= 0) {
                HotelRatesModel::PriceBuffer buffer;
                page->m_List.AssignCellText(row, rf::grid::kFirstSite + k, page->PriceText(h.dTotal, buffer));
                page->m_List.AssignCellText(row, rf::grid::kRating, HotelRatesModel::RatingText(r.nStars, buffer));
                if (dlg.m_pView) dlg.m_pView->RefreshGridRows(row, 1);
            } else {
                AppendRowWhenShown(dlg, r, *hotel.record);  // a hotel that was hidden until now
            }
        }
    }

    // Lowest and highest totals; an offer without a price changes neither.
    bool lowestChanged = false;
    if (h.dTotal > 0) {
        if (r.dLowestPrice <= 0 || h.dTotal < r.dLowestPrice) {
            r.dLowestPrice = h.dTotal;
            lowestChanged = changed = true;
        }
        if (r.dHighestPrice <= 0 || h.dTotal > r.dHighestPrice) {
            r.dHighestPrice = h.dTotal;
            changed = true;
        }
    }
    if (changed && page) {
        const int row = MergeHotelIndex::RowOf(hotel, page->m_List);
        if (row >= 0) SetPriceCells(dlg, row, r, lowestChanged);
    }
}

// A new result for the hotel with the offer in slot k, and its grid row when the hotel is shown.
void AddResult(CRoomfinchDlg& dlg, const MergeHotel& entry, HOTEL_ROOM_INFO& rec, int k, std::int32_t now) {
    const int slots = static_cast<int>(dlg.SiteColumns.GetCount());  // the search's site columns (one per context)
    if (k >= slots) return;
    const CNameValue& hotel = *entry.record;
    const int nights = dlg.m_pRatesTab ? dlg.m_pRatesTab->m_nNights : rec.nNights;
    const int hotelId = entry.hotelId;
    std::unique_ptr<HotelResult> made = HotelResult::Make(hotelId, slots, nights);
    HotelResult& r = *made;
    r.szName = rf::CutToField(hotel.Get("Name"), rf::field::kHotelName);
    r.szCity = rf::CutToField(hotel.Get("City"), rf::field::kCity);
    r.tUpdated = now;
    if (const CNameValue* coupon = dlg.MergeValues.CouponOf(dlg.CouponList, hotelId)) {
        r.szCouponSource = rf::CutToField(coupon->Get("Source"), rf::field::kCouponSource);
        r.szCouponURL = rf::CutToField(coupon->Get("URL"), rf::field::kCouponURL);
    }
    SiteRate& h = r.pSiteRates[static_cast<std::size_t>(k)];
    TakeOffer(dlg, h, rec);
    CopyNightlyRates(h.pNightlyRates, rec.pNightlyRates);
    if (rec.dTotal > 0) r.dLowestPrice = r.dHighestPrice = rec.dTotal;
    ApplyRecordFields(dlg, r, rec, entry.hotelClass);
    r.nNights = rec.nNights;
    r.dDistance = GreatCircleMiles(hotel.GetDouble("Latitude"), hotel.GetDouble("Longitude"), dlg.m_dRefLatitude,
                                   dlg.m_dRefLongitude);
    KeepOrbitzDescriptions(r, rec);
    dlg.ResultTable.Add(std::move(made));
    if (dlg.m_pRatesTab) AppendRowWhenShown(dlg, r, hotel);
}

// Ends the search of site slot k early (bFinishedEarly with bCancel) when every watch-list hotel
// that has a name on the site has a rate of at least 1.00 from it.
void FinishEarlyWhenWatchListPriced(CRoomfinchDlg& dlg, int travelSiteId, int k) {
    if (!dlg.m_bWatchList) return;
    const std::string sitePrefix = rf::FormatInt(travelSiteId) + "-";
    for (const CNameValue* watched : dlg.HotelierHotelList) {
        const int hotelId = watched->GetInt("HotelID");
        if (dlg.AliasMap.Get(sitePrefix + rf::FormatInt(hotelId)).empty()) continue;
        const HotelResult* result = dlg.ResultTable.Find(hotelId);
        if (!result || result->SlotTotal(k) < 1.0) return;
    }
    dlg.m_ppSiteContexts->WithLock([k](std::vector<std::shared_ptr<SiteSearchContext>>& slots) {
        if (k < 0 || static_cast<std::size_t>(k) >= slots.size() || !slots[static_cast<std::size_t>(k)]) return;
        SiteSearchContext& ctx = *slots[static_cast<std::size_t>(k)];
        if (ctx.bFinishedEarly) return;
        ctx.bFinishedEarly = 1;  // before bCancel: the thread reads both when it sees the cancel
        ctx.bCancel = 1;
    });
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
    // The hotel's alias key is made first, so that its memory arrives during the steps up to the
    // lookup; the site's slot is read early for the same reason (neither changes anything).
    const MergeHotelIndex::Query query =
        MergeHotels.Prepare(AliasLookup, HotelMap, r0.szHotelName, r0.nTravelSiteID, m_nLocationID);
    const int k = SiteColumnIndex(r0.nTravelSiteID);

    // Taxes switch.
    if (!g_bTaxIncluded) {
        r0.dTaxes = 0;
        r0.dTotal = r0.dSubtotal;
    }

    // CendantUser idle stop: every offer restarts the idle count.
    if (MergeValues.UserOf(UserInfo).cendantUser == 1) {
        m_nIdleSeconds = 0;
        if (m_nIdleTimer == -1 && m_pView)
            m_nIdleTimer = m_pView->Timers().SetTimer(rf::kCendantIdleTimer, rf::kCendantIdlePeriodMs);
    }

    // FindHotelBySiteName's hotel, with the fields of its record that the merge reads.
    MergeHotelIndex::Hotel* entry = MergeHotels.Find(query);
    if (!entry) {
        LogUnknownHotel(*this, r0);
        return;
    }
    const CNameValue* hotel = entry->record;
    if (entry->locationId != m_nLocationID) return;
    if (entry->enabled != 1 && MergeValues.UserOf(UserInfo).admin == 0) return;

    // The hotel's result, its slot for the site and its grid row lie far apart in memory: they are
    // asked for here at once, and arrive while the checks below run.
    if (k >= 0) {
        MergeHotelIndex::Prefetch(*entry, k);
        if (m_pRatesTab)
            m_pRatesTab->m_List.PrefetchCells(
                MergeHotelIndex::RowOf(*entry, m_pRatesTab->m_List),
                {rf::grid::kRating, rf::grid::kBestTotal, rf::grid::kSavings, rf::grid::kFirstSite + k});
    }

    if (g_bDownloadImages && r0.szThumbnailURL.size() > 10) FetchThumbnail(r0, *hotel);

    const bool allCities = !m_pRatesTab || m_pRatesTab->m_bAllCities;
    if (!allCities && !rf::EqualsNoCase(hotel->Get("City"), m_strCity)) return;

    // Currency: prices arrive in US dollars; the rate is the dollar value of one unit.
    const double rate = MergeValues.UserOf(UserInfo).currencyRate;
    if (rate > 0 && rate != 1) {
        for (double* p : {&r0.dTaxes, &r0.dOrbitzSaverTotal, &r0.dOrbitzRegularTotal, &r0.dOrbitzSaverExtras,
                          &r0.dOrbitzRegularExtras, &r0.dOrbitzHighestRegularTotal, &r0.dOrbitzSaverAverage,
                          &r0.dOrbitzRegularAverage, &r0.dSubtotal, &r0.dTotal}) {
            *p /= rate;
        }
        for (double& night : r0.pNightlyRates) night /= rate;
    }

    // Records of a site without a column in this search are dropped.
    if (k < 0) return;
    const std::int32_t now = static_cast<std::int32_t>(m_pView ? m_pView->Timers().Now() : std::time(nullptr));
    if (HotelResult* r = MergeHotelIndex::ResultOf(*entry, ResultTable)) {
        if (SiteRate* h = r->Slot(k)) MergeIntoResult(*this, *r, *h, *entry, r0, k, now);
    } else {
        AddResult(*this, *entry, r0, k, now);
    }
    FinishEarlyWhenWatchListPriced(*this, r0.nTravelSiteID, k);

    // The results page is rewritten on the first merge of a search, then on every 30th.
    if (m_nRatesMerged == 0) m_nRatesMerged = 29;
    ++m_nRatesMerged;
    if (m_nRatesMerged % 30 == 0 && m_pResultsTab && m_pRatesTab) m_pRatesTab->WriteResultsPage();
}
