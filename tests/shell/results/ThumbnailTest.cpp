#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Folders.h"
#include "foundation/Globals.h"
#include "foundation/ImplementationSettings.h"
#include "tests/foundation/HttpTestSupport.h"
#include "tests/results/ResultsFixture.h"

namespace {

class Thumbnails : public rf::test::HttpTestBase {
protected:
    void SetUp() override {
        HttpTestBase::SetUp();
        folder_ = rf::MakePrivateTempFolder();
        ASSERT_FALSE(folder_.empty());
        savedFolder_ = g_strProgramFolder;
        // The global's value ends in a slash, while folder_ stays without one because Read adds
        // its own.
        g_strProgramFolder = folder_ + "/";
        g_bDownloadImages = 1;
        g_bSetImageURL = 1;
        standIn_.Handle("thumbs.site.test", "/img/*", [this](const httplib::Request& q, httplib::Response& r) {
            seen_.Add(q);
            r.set_content("JPEGDATA", "image/jpeg");
        });
        standIn_.Handle("web.site.test", "/roomfinch/scripts/license/rf_updatethumbnailurl.asp",
                        [this](const httplib::Request& q, httplib::Response& r) {
                            seen_.Add(q);
                            r.set_content("OK", "text/plain");
                        });
        StartStandIn();
        rf::Settings().Set(rf::setting::kServiceWebSite, "http://web.site.test");
    }
    void TearDown() override {
        // These globals outlive the fixture, so they are reset before the folder is deleted.
        g_bDownloadImages = 0;
        g_bSetImageURL = 0;
        g_strProgramFolder = savedFolder_;
        std::filesystem::remove_all(folder_);
        HttpTestBase::TearDown();
    }
    void MergeWithThumbnail(const std::string& name, const std::string& url) {
        auto rec = ResultsWorld::Offer(17, name, 200);
        rec->szThumbnailURL = url;
        world_.dlg.MergeHotelRate(std::move(rec));
    }
    // A missing file gives an empty string, just as an empty file does, so a test for a download
    // must compare the bytes.
    std::string Read(const std::string& relative) {
        std::ifstream f(folder_ + "/" + relative, std::ios::binary);
        std::ostringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }

    ResultsWorld world_;
    std::string folder_, savedFolder_;
};

}  // namespace

TEST_F(Thumbnails, DownloadedOnceIntoTheLocationFolderAndReported) {
    MergeWithThumbnail("Grand Plaza Hotel", "http://thumbs.site.test/img/101.jpg");
    EXPECT_EQ(Read("7/101.jpg"), "JPEGDATA");
    // One download and one report, in that order.
    ASSERT_EQ(seen_.Size(), 2u);
    EXPECT_EQ(seen_.All()[0].target, "/img/101.jpg");
    EXPECT_EQ(seen_.Last().target,
              "/Roomfinch/scripts/License/RF_UpdateThumbnailURL.asp?HotelID=101&ThumbnailURL=7%2F101.jpg");
    // The file is there now: no second download.
    MergeWithThumbnail("Grand Plaza Hotel", "http://thumbs.site.test/img/101.jpg");
    EXPECT_EQ(seen_.Size(), 2u);
    EXPECT_NE(world_.dlg.ResultTable.Find(101), nullptr);
}

TEST_F(Thumbnails, UnsafeOrShortUrlsAndHotelsWithAPictureFetchNothing) {
    MergeWithThumbnail("Grand Plaza Hotel", "http://thumbs.site.test/img/a/..");  // not a plain extension
    MergeWithThumbnail("Grand Plaza Hotel", "http://t/a.jpg");                    // tried: that host has no such file
    MergeWithThumbnail("Riverside Inn & Suites", "short.jpg");                    // 10 characters or fewer
    world_.dlg.HotelMap.FindByInt("HotelID", 104)->Set("ThumbnailURL", "7/104.jpg");
    MergeWithThumbnail("Grand Plaza Downtown", "http://thumbs.site.test/img/104.jpg");
    // The log sees only requests that reach the two handlers, so the attempt at the other host
    // does not count here.
    EXPECT_EQ(seen_.Size(), 0u);
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/7/104.jpg"));
    // A failed download changes nothing else: the offers were merged.
    EXPECT_NE(world_.dlg.ResultTable.Find(104), nullptr);
    EXPECT_NE(world_.dlg.ResultTable.Find(102), nullptr);
}
