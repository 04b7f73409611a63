/*
 * Turns the argument list into values of the switch globals. A table pairs each switch word with a
 * kind and a small function that stores its value. The parser walks the tokens from left to right,
 * takes the first row that matches, and lets the row's kind decide how many further tokens are
 * used up. Rows write straight into the globals, so when two switches set the same one, the later
 * wins. The password lookup relies on those globals and therefore has to run after the parsing.
 */
#include "shell/CommandLine.h"

#include <algorithm>
#include <climits>

#include "foundation/TextUtil.h"
#include "foundation/SecretStore.h"
#include "foundation/Globals.h"

int g_nPasswordFd = -1;

// The position only moves forward, so a token taken as a switch's value is not matched as a switch
// afterwards. At the end, `token` keeps its old content.
bool CommandTokens::Next(std::string& token) {
    if (next_ >= tokens_.size()) return false;
    token = tokens_[next_++];
    return true;
}

// Works on whole tokens: the tokens "New and York" (with their quotes) become New York, while a
// plain token is returned after one read.
std::string ReadQuotedArgument(CommandTokens& tokens) {
    std::string arg;
    if (!tokens.Next(arg)) return "";
    bool opens = !arg.empty() && arg.front() == '"';
    // The size test keeps a lone quote from counting as both its own opening and its own closing.
    bool closes = arg.size() > 1 && arg.back() == '"';
    // A token that is just one quote is excluded here. It gives "" and leaves the following tokens
    // to be read as switches.
    if (opens && !closes && arg != "\"") {
        std::string more;
        // Without a closing quote this takes the rest of the line, later switches included.
        while (tokens.Next(more)) {
            arg += ' ';
            arg += more;
            // back() is undefined on an empty string, hence the test in front. An empty token adds
            // only the joining blank.
            if (!more.empty() && more.back() == '"') break;
        }
    }
    // Inner quotes go as well as the outer ones: a"b becomes ab.
    arg.erase(std::remove(arg.begin(), arg.end(), '"'), arg.end());
    return arg;
}

// Splits on the blank character only, so tabs stay inside a token. Runs of blanks yield no empty
// tokens, which also means that several blanks inside a quoted value shrink to one.
std::string ReadQuotedArgument(const std::string& start) {
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (i < start.size()) {
        while (i < start.size() && start[i] == ' ') ++i;
        std::size_t j = i;
        while (j < start.size() && start[j] != ' ') ++j;
        if (j > i) tokens.emplace_back(start, i, j - i);
        i = j;
    }
    CommandTokens t(std::move(tokens));
    return ReadQuotedArgument(t);
}

// Text that starts with anything but a digit or sign gives 0, even a blank before the number: " 5"
// is 0.
int SwitchNumber(std::string_view value) {
    // A sign or a digit comes first; nothing is skipped in front.
    if (value.empty() ||
        !((value.front() >= '0' && value.front() <= '9') || value.front() == '+' || value.front() == '-'))
        return 0;
    // The clamp works in 64 bits before the cast, so 3000000000 becomes 2147483647 instead of
    // wrapping to a negative number.
    return static_cast<int>(std::clamp<long long>(rf::LeadingInt(value), INT_MIN, INT_MAX));
}

namespace {

using Kind = CommandSwitch::Kind;

// A template, so that globals of different types can share it. The row keeps a reference, so the
// variable passed in must outlive the table; this holds for the helpers below too.
template <class T>
CommandSwitch Flag(const char* dash, T& global, int value, const char* slash = nullptr) {
    return {dash, slash, Kind::Flag, [&global, value](const std::string&) { global = value; }};
}

// Stores the next token exactly as it stands, quotes included, even when it looks like a switch:
// "-email -c" stores "-c".
CommandSwitch Text(const char* dash, std::string& global) {
    return {dash, nullptr, Kind::Token, [&global](const std::string& v) { global = v; }};
}

// A value without a leading number stores 0; it does not leave the earlier setting alone.
CommandSwitch Number(const char* dash, int& global) {
    return {dash, nullptr, Kind::Token, [&global](const std::string& v) { global = SwitchNumber(v); }};
}

// 1 for a number of 1 or more, else 0.
CommandSwitch ZeroOne(const char* dash, int& global) {
    // Both "yes" and "-5" store 0, while "7" stores 1.
    return {dash, nullptr, Kind::Token, [&global](const std::string& v) { global = SwitchNumber(v) >= 1 ? 1 : 0; }};
}

// std::clamp needs low <= high. With limits 1 and 15, "40" gives 15 and "abc", read as 0, gives 1.
CommandSwitch Clamped(const char* dash, int& global, int low, int high) {
    return {dash, nullptr, Kind::Token,
            [&global, low, high](const std::string& v) { global = std::clamp(SwitchNumber(v), low, high); }};
}

// As the last word of the line this kind still applies "", which clears the global.
CommandSwitch QuotedText(const char* dash, std::string& global) {
    return {dash, nullptr, Kind::Quoted, [&global](const std::string& v) { global = v; }};
}

// Quotes are removed before the number is read, so "3" in quotes gives 3, where Number would see
// the quote first and store 0.
CommandSwitch QuotedNumber(const char* dash, int& global) {
    return {dash, nullptr, Kind::Quoted, [&global](const std::string& v) { global = SwitchNumber(v); }};
}

// Long and short words that share a global are separate rows. Whole tokens are compared, so "-e"
// does not catch "-email" and their order is free.
std::vector<CommandSwitch> BuildSwitches() {
    return {
        Flag("-debugexpedia", g_bDebugExpedia, 1),
        Flag("-debuglodging", g_bDebugLodging, 1),
        Flag("-debugtravelswitch", g_bDebugTravelSwitch, 1),
        Flag("-debugtravelocity", g_bDebugTravelocity, 1),
        Flag("-debugorbitz", g_bDebugOrbitz, 1),
        Flag("-debuggalileo", g_bDebugGalileo, 1),
        Flag("-debugheap", g_bDebugHeap, 1),
        Flag("-timesearches", g_bTimeSearches, 1),
        Flag("-debugoctopustravel", g_bDebugOctopusTravel, 1),
        Flag("-debugonetravel", g_bDebugOneTravel, 1),
        Flag("-debugbookings", g_bDebugBookings, 1),
        Flag("-debugjazznethotels", g_bDebugJazzNetHotels, 1),
        Flag("-debugihg", g_bDebugIhg, 1),
        Flag("-debughotelclub", g_bDebugHotelClub, 1),
        Flag("-debugskoosh", g_bDebugSkoosh, 1),
        Flag("-debughotelscom", g_bDebugHotelDiscounts, 1),
        Flag("-debugtripres", g_bDebugTripRes, 1),
        Flag("-debugarestravel", g_bDebugAResTravel, 1),
        Flag("-debughermes", g_bDebugHermes, 1),
        Flag("-debugNRB", g_bDebugNrb, 1),
        Flag("-debugStaybadger", g_bDebugStaybadger, 1),
        Flag("-loghotels", g_bLogHotels, 1),
        Flag("-edithotels", g_bEditHotels, 1),
        Flag("-editaliases", g_bEditAliases, 1),
        Flag("-uselodgingxml", g_bUseLodgingXml, 1),
        Flag("-nomap", g_bMapEnabled, 0),
        Flag("-nm", g_bMapEnabled, 0),
        Flag("-estimatetotals", g_bEstimateTotals, 1),
        Text("-server", g_strServiceHost),
        Number("-port", g_nServicePort),
        Flag("-usessl", g_bServiceSsl, 1),
        Flag("-nossl", g_bServiceSsl, 0),
        Flag("-usehttp11", g_bServiceHttp11, 1),
        Text("-email", g_strCmdEmail),
        Text("-e", g_strCmdEmail),
        Text("-password", g_strCmdPassword),
        Text("-p", g_strCmdPassword),
        {"-queue", nullptr, Kind::Quoted,
         [](const std::string& v) {
             g_strQueueName = v;
             // A named queue turns the map off; an empty name leaves the map setting as it was.
             if (!v.empty()) g_bMapEnabled = 0;
         }},
        {"-q", nullptr, Kind::Quoted,
         [](const std::string& v) {
             g_strQueueName = v;
             if (!v.empty()) g_bMapEnabled = 0;
         }},
        QuotedText("-exceloutput", g_strExcelOutput),
        QuotedText("-weboutput", g_strWebOutput),
        QuotedText("-textoutput", g_strTextOutput),
        QuotedText("-textinput", g_strTextInput),
        QuotedText("-omhstartdate", g_strOmhStartDate),
        QuotedNumber("-omhnights", g_nOmhNights),
        QuotedNumber("-omhlos", g_nOmhLos),
        Number("-timeout", g_nTimeout),
        Number("-format", g_nOutputFormat),
        Flag("-close", g_bCloseWhenDone, 1),
        Flag("-c", g_bCloseWhenDone, 1),
        Flag("-includenearbycities", g_bIncludeNearbyCities, 1),
        Flag("-notaxes", g_bTaxIncluded, 0),
        Flag("-OrbitzErrorCodes", g_bOrbitzErrorCodes, 1),
        Flag("-appendoutput", g_bAppendOutput, 1),
        Flag("-LoadNextOMH", g_bLoadNextOMH, 1, "/LoadNextOMHSet"),
        Flag("-LoadNextTravelweb", g_bLoadNextTravelweb, 1, "/LoadNextTravelwebSet"),
        Flag("-LaunchAnother", g_bLaunchAnother, 1, "/LaunchAnotherOrbitzSearch"),
        Flag("-MatchTop10", g_bMatchTop10, 1),
        Flag("-DownloadImages", g_bDownloadImages, 1),
        Flag("-SetImageURL", g_bSetImageURL, 1),
        Clamped("-threads", g_nThreads, 1, 15),
        Clamped("-OrbitzProperties", g_nOrbitzProperties, 5, 5000),
        ZeroOne("-OrbitzDepth", g_nCmdOrbitzDepth),
        Flag("-ds", g_bStartupTrace, 1),
        ZeroOne("-AAA", g_nCmdAAA),
        ZeroOne("-CUX", g_nCmdCUX),
        ZeroOne("-THR", g_nCmdTHR),
        ZeroOne("-WEBHTL", g_nCmdWEBHTL),
        ZeroOne("-RD", g_nCmdRD),
        Clamped("-SR", g_nCmdSR, 5, 25),
        Clamped("-CS", g_nCmdCS, 1, 10),
        ZeroOne("-Travelweb", g_nCmdTravelweb),
        ZeroOne("-tw", g_nCmdTravelweb),
        ZeroOne("-inc", g_nCmdInc),
        Number("-passwordfd", g_nPasswordFd),
    };
}

// A row with its own slash form accepts only that one besides the dash form: "/LoadNextOMHSet"
// matches, "/LoadNextOMH" does not. Other rows accept "/nm" for "-nm".
bool Matches(const CommandSwitch& s, const std::string& token) {
    if (rf::EqualsNoCase(token, s.dash)) return true;
    if (s.slash) return rf::EqualsNoCase(token, s.slash);
    // The length is compared first, so token[0] is not read on an empty token.
    return token.size() == std::char_traits<char>::length(s.dash) && token[0] == '/' &&
           rf::EqualsNoCase(std::string_view(token).substr(1), std::string_view(s.dash).substr(1));
}

}  // namespace

// Built on the first call and then shared, so the returned reference stays valid for later
// callers.
const std::vector<CommandSwitch>& CommandSwitches() {
    static const std::vector<CommandSwitch> table = BuildSwitches();
    return table;
}

void ParseCommandLine(const std::vector<std::string>& argv) { ParseCommandLine(argv, CommandSwitches()); }

void ParseCommandLine(const std::vector<std::string>& argv, const std::vector<CommandSwitch>& table) {
    CommandTokens tokens(argv);
    std::string token;
    while (tokens.Next(token)) {
        // The first matching row wins, which matters when a caller's own table repeats a word.
        auto row = std::find_if(table.begin(), table.end(), [&](const CommandSwitch& s) { return Matches(s, token); });
        if (row == table.end()) continue;  // the program path, misspelt switches and stray words
        switch (row->kind) {
            case Kind::Flag:
                row->apply("");
                break;
            case Kind::Token: {
                std::string value;
                if (!tokens.Next(value)) return;  // no value: the switch is ignored
                row->apply(value);
                break;
            }
            case Kind::Quoted: {
                // Noted before the read, because reading the argument may itself use up the line.
                // The switch is applied either way, with "" when nothing followed it.
                bool last = tokens.AtEnd();
                row->apply(ReadQuotedArgument(tokens));
                if (last) return;
                break;
            }
        }
    }
}

std::string PasswordForCommandLineEmail() {
    if (!g_strCmdPassword.empty()) return g_strCmdPassword;
    // The other sources are looked up by e-mail, so without one neither is asked.
    if (g_strCmdEmail.empty()) return "";
    std::string password = rf::TakeHandedOffPassword(g_strCmdEmail, g_nPasswordFd);
    g_nPasswordFd = -1;  // the pipe is read once
    if (password.empty()) password = rf::RecallPassword(g_strCmdEmail);
    return password;
}
