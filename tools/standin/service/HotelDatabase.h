// The stand-in service's hotel database: an in-memory copy of the demo hotels and of the demo
// location's version, which the location scripts serve and the admin scripts change. Safe to use
// from every handler thread at once.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/standin/DemoData.h"

namespace rf::standin {

struct StoredHotel {
    DemoHotel hotel;
    std::string url;                     // its web site ({web}: the stand-in's address)
    std::map<int, std::string> aliases;  // TravelSiteID -> the site's name of it, set by the admin scripts
};

class HotelDatabase {
public:
    // The demo hotels with their web sites (hotel-extras.txt's URL column), and the demo version.
    void Reset(const DemoData& demo, const DataTable& hotelExtras);

    // The hotels of a location, in HotelID order.
    std::vector<StoredHotel> HotelsOf(int locationId) const;
    std::optional<StoredHotel> Find(int hotelId) const;
    // Adds the hotel under the next free HotelID (above every one given so far) and returns it.
    int Create(StoredHotel hotel);
    // Changes a hotel; false when there is none of that id.
    bool Modify(int hotelId, const std::function<void(StoredHotel&)>& change);
    bool Delete(int hotelId);

    // The location's version as the service writes it ("1.000000").
    std::string Version() const;
    void SetVersion(std::string version);

private:
    mutable std::mutex mu_;
    std::map<int, StoredHotel> hotels_;
    std::string version_;
    int nextId_ = 1;
};

}  // namespace rf::standin
