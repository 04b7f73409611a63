// The shared fixture of the export tests (the layouts, the grid page and the role outputs): three
// hotels by four sites by two nights, built in memory with a fixed time zone.
//   101 "Inn, Downtown" (a comma), 102 "The "Grand" Hotel" (a double quote, State "n/a", no offer
//   at the " Direct" site), 103 "<b>Bold</b> Suites" (a rate of 0 on its first HotelDiscounts
//   night), and a fourth row without a result. Sites: Expedia (2), " Direct" (5), HotelDiscounts
//   (9), WorldChoiceTravel (14). Hotel 101 has a rate of exactly 1.00 on its second Expedia night.
// Variants: Nights(20) for a long stay, Sites(6) with Nights(3) for sections of five sites.
// Golden files live in tests/fixtures/exports/; RF_REGENERATE_GOLDEN=1 rewrites them (on purpose
// only: review the diff).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/NameValue.h"
#include "results/ExportInput.h"
#include "results/ListModel.h"
#include "results/ResultTable.h"

struct ExportFixture {
    std::vector<std::unique_ptr<HotelResult>> results;
    std::vector<std::unique_ptr<CNameValue>> hotels;
    ListModel grid;
    rf::ExportInput in;

    // A fixed zone (US Eastern rules, no zone files needed): the stay crosses the spring change.
    static void FixZone() {
        ::setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
        ::tzset();
    }

    explicit ExportFixture(int nights = 2, int sites = 4) {
        FixZone();
        static const char* kSiteNames[] = {"Expedia", " Direct", "HotelDiscounts", "WorldChoiceTravel",
                                           "PlacesToStay", "Travelocity", "Orbitz", "Priceline"};
        for (int k = 0; k < sites; ++k) {
            static const int kIds[] = {2, 5, 9, 14};
            const int id = k < 4 ? kIds[k] : 20 + k;
            in.sites.push_back({id, kSiteNames[k % 8]});
        }
        in.locationName = "Las Vegas, NV";
        in.checkIn = Date(2026, 3, 7);
        in.checkOut = Date(2026, 3, 7 + nights);
        in.searchTime = Date(2026, 3, 5);
        in.searchTime.wHour = 9;
        in.searchTime.wMinute = 5;
        in.pageNights = nights;
        in.searchNights = nights;
        in.adults = 2;
        in.aaa = true;
        in.corporate = true;
        in.currency = "$";
        in.now = 1772705100;  // 03/05/2026 10:05 UTC
        for (int c = 0; c < 9 + sites; ++c) grid.InsertColumn(c, "c");
        in.grid = &grid;

        AddHotel(101, "Inn, Downtown", "12 Main St", "Las Vegas", "NV", "89101");
        AddHotel(102, "The \"Grand\" Hotel", "1 Strip Blvd", "Henderson", "n/a", "89002");
        AddHotel(103, "<b>Bold</b> Suites", "5 Fremont St", "Las Vegas", "NV", "89109");
        for (int h = 0; h < 3; ++h) {
            auto r = HotelResult::Make(101 + h, sites, nights);
            r->szName = hotels[static_cast<std::size_t>(h)]->Get("Name");
            r->nNights = nights;
            for (int k = 0; k < sites; ++k) {
                if (h == 1 && k == 1) continue;  // no offer
                SiteRate& s = *r->Slot(k);
                double sum = 0;
                for (int n = 0; n < nights; ++n) {
                    double v = 100 + 10 * h + k + 0.25 * n;
                    if (h == 0 && k == 0 && n == 1) v = 1.0;
                    if (h == 2 && k == 2 && n == 0) v = 0;
                    s.pNightlyRates[static_cast<std::size_t>(n)] = v;
                    sum += v;
                }
                s.nNights = nights;
                s.dSubtotal = sum;
                s.dTaxes = sum * 0.1;
                s.dTotal = sum + s.dTaxes;
            }
            results.push_back(std::move(r));
        }
        for (int h = 0; h < 3; ++h) AddRow(results[static_cast<std::size_t>(h)].get(), hotels[static_cast<std::size_t>(h)].get());
        AddRow(nullptr, nullptr);  // a row without a result
    }

    static SYSTEMTIME Date(int y, int m, int d) {
        SYSTEMTIME t;
        t.wYear = static_cast<std::uint16_t>(y);
        t.wMonth = static_cast<std::uint16_t>(m);
        t.wDay = static_cast<std::uint16_t>(d);
        return t;
    }

    void AddHotel(int id, const char* name, const char* address, const char* city, const char* state, const char* zip) {
        auto h = std::make_unique<CNameValue>();
        h->SetInt("HotelID", id);
        h->Set("Name", name);
        h->Set("Address", address);
        h->Set("City", city);
        h->Set("State", state);
        h->Set("Zip", zip);
        h->Set("Country", "USA");
        hotels.push_back(std::move(h));
    }

    static std::string Price(double v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "$%.2f", v);
        return buf;
    }

    // A grid row with the texts the side-by-side page gives it.
    void AddRow(const HotelResult* r, const CNameValue* hotel) {
        const int row = grid.AppendRow(r ? r->szName : "Lakeside Lodge", r ? r->nHotelID : 0);
        in.rows.push_back({r, hotel, row});
        if (!r) return;
        grid.SetCellText(row, 4, "3");
        grid.SetCellText(row, 6, "1.2 mi");
        double best = 0, worst = 0;
        for (int k = 0; k < r->nSiteSlots; ++k) {
            const double t = r->SlotTotal(k);
            if (t <= 0) continue;
            grid.SetCellText(row, 9 + k, Price(t));
            if (best == 0 || t < best) best = t;
            if (t > worst) worst = t;
        }
        grid.SetCellText(row, 7, Price(best));
        if (worst > best) grid.SetCellText(row, 8, Price(worst - best));
    }
};

inline std::string GoldenPath(const std::string& name) { return std::string(RF_FIXTURES_DIR) + "/exports/" + name; }

inline std::string ReadGolden(const std::string& name) {
    std::ifstream in(GoldenPath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Compares bytes with the golden file (rewritten instead with RF_REGENERATE_GOLDEN=1).
inline void ExpectGolden(const std::string& name, const std::string& bytes) {
    if (const char* regen = std::getenv("RF_REGENERATE_GOLDEN"); regen && *regen == '1') {
        std::ofstream(GoldenPath(name), std::ios::binary) << bytes;
        return;
    }
    const std::string golden = ReadGolden(name);
    ASSERT_FALSE(golden.empty()) << name << " is missing";
    EXPECT_EQ(golden, bytes) << name;
}
