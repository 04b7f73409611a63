/*
 * Keeps the hotels in a map by HotelID, together with the location's version, behind one mutex
 * that each method takes for its whole run. Readers get copies, so nothing they hold changes under
 * them, while changes are made in place through a callback. Reset fills the database and sets the
 * next free number, and it discards whatever was stored before.
 */
#include "tools/standin/service/HotelDatabase.h"

#include <algorithm>

#include "foundation/TextUtil.h"

namespace rf::standin {

void HotelDatabase::Reset(const DemoData& demo, const DataTable& hotelExtras) {
    std::lock_guard<std::mutex> lock(mu_);
    hotels_.clear();
    nextId_ = 1;
    std::map<long long, std::string> urls;
    // emplace keeps the first row when a HotelID occurs twice.
    for (std::size_t r = 0; r < hotelExtras.rows.size(); ++r)
        urls.emplace(rf::LeadingInt(hotelExtras.Get(r, "HotelID")), hotelExtras.Get(r, "URL"));
    for (const DemoHotel& h : demo.hotels) {
        StoredHotel s;
        s.hotel = h;
        if (auto it = urls.find(h.hotelId); it != urls.end()) s.url = it->second;
        hotels_[h.hotelId] = std::move(s);
        // The next number ends up one above the highest demo hotel: with hotels 3 and 7 it is 8.
        nextId_ = std::max(nextId_, h.hotelId + 1);
    }
    version_ = demo.location.version;
}

std::vector<StoredHotel> HotelDatabase::HotelsOf(int locationId) const {
    std::lock_guard<std::mutex> lock(mu_);
    std::vector<StoredHotel> out;
    for (const auto& [id, h] : hotels_)
        if (h.hotel.locationId == locationId) out.push_back(h);
    return out;
}

std::optional<StoredHotel> HotelDatabase::Find(int hotelId) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = hotels_.find(hotelId);
    if (it == hotels_.end()) return std::nullopt;
    return it->second;
}

int HotelDatabase::Create(StoredHotel hotel) {
    std::lock_guard<std::mutex> lock(mu_);
    // The counter only moves forward between resets, so the number of a deleted hotel is not given
    // out again.
    const int id = nextId_++;
    hotel.hotel.hotelId = id;
    hotels_[id] = std::move(hotel);
    return id;
}

bool HotelDatabase::Modify(int hotelId, const std::function<void(StoredHotel&)>& change) {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = hotels_.find(hotelId);
    if (it == hotels_.end()) return false;
    // The mutex is held here and is not recursive: a callback that calls the database would block
    // on itself.
    change(it->second);
    // The number is put back in case the callback replaced the whole record, so that the record
    // and its map key agree.
    it->second.hotel.hotelId = hotelId;
    return true;
}

bool HotelDatabase::Delete(int hotelId) {
    std::lock_guard<std::mutex> lock(mu_);
    return hotels_.erase(hotelId) > 0;
}

std::string HotelDatabase::Version() const {
    std::lock_guard<std::mutex> lock(mu_);
    return version_;
}

void HotelDatabase::SetVersion(std::string version) {
    std::lock_guard<std::mutex> lock(mu_);
    version_ = std::move(version);
}

}  // namespace rf::standin
