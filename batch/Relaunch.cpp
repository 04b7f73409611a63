/*
 * Builds the command-line arguments for starting another session with the current settings, one
 * list for Orbitz runs and one for admin runs. Both take the user's email first and give no list
 * when it is unusable, then append a switch for each global option that is set.
 */
#include "batch/Relaunch.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/Globals.h"
#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"

namespace rf {

// Space, control bytes and DEL are refused, so the address stays one plain word. Bytes of 80 and
// above pass, because the loop reads them as unsigned.
bool RelaunchEmailAcceptable(const std::string& email) {
    if (email.empty()) return false;
    for (unsigned char c : email)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

std::optional<std::vector<std::string>> OrbitzRelaunchArguments(const CNameValue& user) {
    const std::string email = user.Get("Email");
    if (!RelaunchEmailAcceptable(email)) return std::nullopt;
    // A switch and its value are separate elements, so a value containing spaces remains one
    // element.
    std::vector<std::string> args = {"-Email",
                                     email,
                                     "-threads",
                                     FormatInt(g_nThreads),
                                     "-OrbitzProperties",
                                     FormatInt(g_nOrbitzProperties),
                                     "-exceloutput",
                                     g_strExcelOutput,
                                     "-LaunchAnother"};
    if (g_bCloseWhenDone) args.push_back("-close");
    // Inverted: the switch is added when taxes are off.
    if (!g_bTaxIncluded) args.push_back("-notaxes");
    if (g_bAppendOutput) args.push_back("-appendoutput");
    if (g_bLoadNextOMH) args.push_back("-LoadNextOMH");
    if (g_bLoadNextTravelweb) args.push_back("-LoadNextTravelweb");
    if (g_bStartupTrace) args.push_back("-DS");
    return args;
}

std::optional<std::vector<std::string>> AdminRelaunchArguments(const CNameValue& user) {
    if (!g_bLaunchAnother || user.GetInt("Admin") != 1) return std::nullopt;
    const std::string email = user.Get("Email");
    if (!RelaunchEmailAcceptable(email)) return std::nullopt;
    std::vector<std::string> args = {"-Email", email};
    // Both edit flags must be set for the first case; with only one, the image download decides,
    // and without that there is no relaunch. When all three are set this case wins, and
    // -DownloadImages is still appended below.
    if (g_bEditAliases && g_bEditHotels)
        args.insert(args.end(), {"-EditAliases", "-EditHotels", "-Timeout", FormatInt(g_nTimeout), "-LaunchAnother"});
    else if (g_bDownloadImages)
        args.insert(args.end(), {"-Timeout", FormatInt(g_nTimeout), "-LaunchAnother"});
    else
        return std::nullopt;
    if (g_bMatchTop10) args.push_back("-MatchTop10");
    if (g_bDownloadImages) args.push_back("-DownloadImages");
    if (g_bSetImageURL) args.push_back("-SetImageURL");
    if (!g_bMapEnabled) args.push_back("-nomap");
    if (g_bCloseWhenDone) args.push_back("-close");
    return args;
}

}  // namespace rf
