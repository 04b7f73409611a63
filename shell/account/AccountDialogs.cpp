/*
 * Holds the choice lists, checks and service calls behind three account dialogs. In each, the OK
 * handler works on values already copied into the model, reports through the view and ends the
 * dialog with a result code. The user information and password handlers stop at the first problem,
 * and after a call they look at both the transport result and the reply before reporting success.
 * The invitation dialog builds its message when it opens, re-evaluates the Send button on edits
 * and mails the recipients one by one. The view pointer must be set before a handler runs.
 */
#include "shell/account/AccountDialogs.h"

#include "foundation/ImplementationSettings.h"
#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "shell/Session.h"

namespace rf {
namespace {

constexpr char kTooLongCaption[] = "Roomfinch Pro";

// The only test made of an e-mail address here. CanSend and TellOthersModel::OnOK share it, so the
// recipient that enables Send is also one that gets a mail.
bool HasAt(const std::string& text) { return text.find('@') != std::string::npos; }

}  // namespace

// ---- Change User Information ----

const std::vector<std::string>& ChangeUserInfoModel::StateCodes() {
    // Built by the lambda on the first call and kept until the program ends, so callers may hold
    // the reference. The codes are not sorted (AK comes before AB), which rules out a binary
    // search.
    static const std::vector<std::string> codes = [] {
        // Choosing the empty entry leaves State empty, which OnOK refuses as a missing required
        // field.
        std::vector<std::string> v = {""};
        for (const char* code : {
                 "AL", "AK", "AB", "AZ", "AR", "BC", "CA", "CO", "CT", "DE", "DC", "FL", "GA", "GU", "HI", "ID", "IL",
                 "IN", "IA", "KS", "KY", "LA", "ME", "MB", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV", "NB",
                 "NH", "NJ", "NM", "NY", "NF", "NC", "ND", "NT", "NS", "NU", "OH", "OK", "ON", "OR", "PA", "PE", "PQ",
                 "PR", "RI", "SK", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY", "YT",
             })
            v.emplace_back(code);
        // Gives users whose region has no code here a non-empty value, so they can pass the
        // required State check.
        v.emplace_back("Other");
        return v;
    }();
    return codes;
}

const std::vector<std::string>& ChangeUserInfoModel::CountryNames() {
    // The names stand in byte order, where capitals come before small letters: "USSR former"
    // precedes "Uganda". Unlike the states, the list has no empty entry, and OnOK does not require
    // a country.
    static const std::vector<std::string> names = {
        "Afghanistan",
        "Albania",
        "Algeria",
        "American Samoa",
        "Andorra",
        "Angola",
        "Anguilla",
        "Antarctica",
        "Antigua and Barbuda",
        "Argentina",
        "Armenia",
        "Aruba",
        "Australia",
        "Austria",
        "Azerbaijan",
        "Bahamas",
        "Bahrain",
        "Bangladesh",
        "Barbados",
        "Belarus",
        "Belgium",
        "Belize",
        "Benin",
        "Bermuda",
        "Bhutan",
        "Bolivia",
        "Bosnia and Herzegovina",
        "Botswana",
        "Bouvet Island",
        "Brazil",
        "British Indian Ocean Territory",
        "Brunei Darussalam",
        "Bulgaria",
        "Burkina Faso",
        "Burundi",
        "Cambodia",
        "Cameroon",
        "Canada",
        "Cape Verde",
        "Cayman Islands",
        "Central African Republic",
        "Chad",
        "Chile",
        "China",
        "Christmas Island",
        "Cocos Keeling Islands",
        "Colombia",
        "Comoros",
        "Congo",
        "Cook Islands",
        "Costa Rica",
        "Cote D Ivoire Ivory Coast",
        "Croatia Hrvatska",
        "Cuba",
        "Cyprus",
        "Czech Republic",
        "Czechoslovakia former",
        "Denmark",
        "Djibouti",
        "Dominica",
        "Dominican Republic",
        "East Timor",
        "Ecuador",
        "Egypt",
        "El Salvador",
        "Equatorial Guinea",
        "Eritrea",
        "Estonia",
        "Ethiopia",
        "Falkland Islands, Malvinas",
        "Faroe Islands",
        "Fiji",
        "Finland",
        "France",
        "France, Metropolitan",
        "French Guiana",
        "French Polynesia",
        "French Southern Territories",
        "Gabon",
        "Gambia",
        "Georgia",
        "Germany",
        "Ghana",
        "Gibraltar",
        "Great Britain UK",
        "Greece",
        "Greenland",
        "Grenada",
        "Guadeloupe",
        "Guam",
        "Guatemala",
        "Guinea",
        "Guinea-Bissau",
        "Guyana",
        "Haiti",
        "Heard and McDonald Islands",
        "Honduras",
        "Hong Kong",
        "Hungary",
        "Iceland",
        "India",
        "Indonesia",
        "Iran",
        "Iraq",
        "Ireland",
        "Israel",
        "Italy",
        "Jamaica",
        "Japan",
        "Jordan",
        "Kazakhstan",
        "Kenya",
        "Kiribati",
        "Korea North",
        "Korea South",
        "Kuwait",
        "Kyrgyzstan",
        "Laos",
        "Latvia",
        "Lebanon",
        "Lesotho",
        "Liberia",
        "Libya",
        "Liechtenstein",
        "Lithuania",
        "Luxembourg",
        "Macau",
        "Macedonia",
        "Madagascar",
        "Malawi",
        "Malaysia",
        "Maldives",
        "Mali",
        "Malta",
        "Marshall Islands",
        "Martinique",
        "Mauritania",
        "Mauritius",
        "Mayotte",
        "Mexico",
        "Micronesia",
        "Moldova",
        "Monaco",
        "Mongolia",
        "Montserrat",
        "Morocco",
        "Mozambique",
        "Myanmar",
        "Namibia",
        "Nauru",
        "Nepal",
        "Netherlands",
        "Netherlands Antilles",
        "Neutral Zone",
        "New Caledonia",
        "New Zealand",
        "Nicaragua",
        "Niger",
        "Nigeria",
        "Niue",
        "Norfolk Island",
        "Northern Mariana Islands",
        "Norway",
        "Oman",
        "Pakistan",
        "Palau",
        "Panama",
        "Papua New Guinea",
        "Paraguay",
        "Peru",
        "Philippines",
        "Pitcairn",
        "Poland",
        "Portugal",
        "Puerto Rico",
        "Qatar",
        "Reunion",
        "Romania",
        "Russian Federation",
        "Rwanda",
        "S. Georgia and S. Sandwich Isls.",
        "Saint Kitts and Nevis",
        "Saint Lucia",
        "Saint Vincent and the Grenadines",
        "Samoa",
        "San Marino",
        "Sao Tome and Principe",
        "Saudi Arabia",
        "Senegal",
        "Seychelles",
        "Sierra Leone",
        "Singapore",
        "Slovak Republic",
        "Slovenia",
        "Solomon Islands",
        "Somalia",
        "South Africa",
        "Spain",
        "Sri Lanka",
        "St. Helena",
        "St. Pierre and Miquelon",
        "Sudan",
        "Suriname",
        "Svalbard and Jan Mayen Islands",
        "Swaziland",
        "Sweden",
        "Switzerland",
        "Syria",
        "Taiwan",
        "Tajikistan",
        "Tanzania",
        "Thailand",
        "Togo",
        "Tokelau",
        "Tonga",
        "Trinidad and Tobago",
        "Tunisia",
        "Turkey",
        "Turkmenistan",
        "Turks and Caicos Islands",
        "Tuvalu",
        "US Minor Outlying Islands",
        "USSR former",
        "Uganda",
        "Ukraine",
        "United Arab Emirates",
        "United Kingdom",
        "United States",
        "Uruguay",
        "Uzbekistan",
        "Vanuatu",
        "Vatican City State",
        "Venezuela",
        "Viet Nam",
        "Virgin Islands British",
        "Virgin Islands U.S.",
        "Wallis and Futuna Islands",
        "Western Sahara",
        "Yemen",
        "Yugoslavia",
        "Zaire",
        "Zambia",
        "Zimbabwe",
    };
    return names;
}

const std::vector<std::pair<int, const char*>>& ChangeUserInfoModel::ToolTips() {
    // Keyed by control id. The texts are string literals, so the bare pointers stay valid for the
    // whole run.
    static const std::vector<std::pair<int, const char*>> tips = {
        {1, "Press Ok to save your changes"},
        {2, "Press Cancel to cancel your changes"},
        {IDC_ADDRESS1, "Enter your address here"},
        {IDC_ADDRESS2, "Enter your address here"},
        {IDC_CITY, "Enter your city here"},
        {IDC_COUNTRY, "Select your country here"},
        {IDC_EMAIL, "Enter your email here"},
        {IDC_FAX, "Enter your fax here"},
        {IDC_FIRST_NAME, "Enter your first name here"},
        {IDC_LAST_NAME, "Enter your last name here"},
        {IDC_PHONE, "Enter your phone number here"},
        {IDC_STATE, "Select your state here"},
        {IDC_ZIP, "Enter your zip code here"},
    };
    return tips;
}

// The result is a largest allowed size, with 0 meaning that OnOK skips the check. Ids without a
// case of their own, such as the names, the e-mail, the address lines and the city, get 60, so a
// new edit is limited to 60 unless it is added here.
std::size_t ChangeUserInfoModel::LimitOf(int id) {
    switch (id) {
        case IDC_ZIP:
            return 10;
        case IDC_PHONE:
        case IDC_FAX:
            return 14;
        case IDC_STATE:
        case IDC_COUNTRY:
            return 0;
        default:
            return 60;
    }
}

// The pointers lead into m_Details itself, so writing through them changes the values OnOK sends,
// and they must not outlive this model. The order also decides which over-long field OnOK reports
// first.
std::vector<std::pair<int, std::string*>> ChangeUserInfoModel::Texts() {
    UserDetails& d = m_Details;
    return {{IDC_FIRST_NAME, &d.FirstName},
            {IDC_LAST_NAME, &d.LastName},
            {IDC_EMAIL, &d.Email},
            {IDC_ADDRESS1, &d.Address1},
            {IDC_ADDRESS2, &d.Address2},
            {IDC_CITY, &d.City},
            {IDC_STATE, &d.State},
            {IDC_ZIP, &d.Zip},
            {IDC_COUNTRY, &d.Country},
            {IDC_PHONE, &d.Phone},
            {IDC_FAX, &d.Fax}};
}

void ChangeUserInfoModel::OnOK() {
    // 1. The edits' limits: a longer value is refused, never cut.
    for (auto& [id, text] : Texts()) {
        // State and Country are in the list too, but their limit of 0 lets them pass. A text
        // exactly at the limit is accepted: a zip of 10 characters such as 12345-6789 passes, one
        // of 11 is refused. The size is counted in bytes.
        const std::size_t limit = LimitOf(id);
        if (limit && text->size() > limit) {
            m_pView->ShowMessage(
                "Please enter no more than " + FormatInt(static_cast<long long>(limit)) + " characters.",
                kTooLongCaption, MessageIcon::Warning);
            m_pView->FocusControl(id, true);
            // Leaves at the first over-long value with the dialog still open, so the user corrects
            // one field at a time and nothing has been sent yet.
            return;
        }
    }
    // 2. The required fields, in this order.
    struct Required {
        // Points at the member of m_Details, so the check reads the current value without copying
        // it.
        const std::string* value;
        int id;
        const char* text;
        const char* caption;
        // Whether the control's text is selected when it gets the focus; false for State, which is
        // a combo and not an edit.
        bool select;
    };
    const UserDetails& d = m_Details;
    // The second address line, the country, the phone and the fax are missing from this table, so
    // they may stay empty. The order of the rows is the order in which missing fields are
    // reported.
    const Required required[] = {
        {&d.FirstName, IDC_FIRST_NAME, "First Name is a required field.", "Missing First Name", true},
        {&d.LastName, IDC_LAST_NAME, "Last Name is a required field.", "Missing Last Name", true},
        {&d.Email, IDC_EMAIL, "Email is a required field.", "Missing Email", true},
        {&d.Address1, IDC_ADDRESS1, "Address is a required field.", "Missing Address", true},
        {&d.City, IDC_CITY, "City is a required field.", "Missing City", true},
        {&d.State, IDC_STATE, "State is a required field.", "Missing State", false},
        {&d.Zip, IDC_ZIP, "Zip is a required field.", "Missing Zip", true},
    };
    for (const Required& r : required) {
        // Only the first empty field is reported. With both City and Zip empty, the user sees the
        // City message, and the Zip message follows at the next OK.
        if (!r.value->empty()) continue;
        m_pView->ShowMessage(r.text, r.caption, MessageIcon::Error);
        m_pView->FocusControl(r.id, r.select);
        return;
    }
    // 3-5. The request (the texts of the model keep their single apostrophes).
    std::string reply;
    // A result other than 0 means the call itself failed, so the reply is not looked at. The
    // dialog stays open with the typed values, and OK can be pressed again.
    if (ServiceCall(UpdateUserInfoPath(m_Session, m_Details), &reply, std::string(), nullptr, m_Proxy.use, m_Proxy.host,
                    m_Proxy.port) != 0) {
        m_pView->ShowMessage("There was a problem updating the information on the server.  Try again later.",
                             "Could not update", MessageIcon::Error);
        return;
    }
    // A completed call is not yet a success: the reply has to confirm the update before the dialog
    // may end with 1.
    if (UserInfoUpdateConfirmed(reply)) {
        m_pView->ShowMessage("Your information has been updated.", "Successful Update", MessageIcon::Information);
        m_pView->EndDialog(1);
        return;
    }
    // Every reply that does not confirm the update is reported as an address already in use, which
    // is why the focus goes to the e-mail field.
    m_pView->ShowMessage("The new email address you have selected is already in use.  The update did not work.",
                         "Could not update", MessageIcon::Error);
    m_pView->FocusControl(IDC_EMAIL, true);
}

// ---- Change Password ----

const std::vector<std::pair<int, const char*>>& ChangePasswordModel::ToolTips() {
    // Kept apart from the other dialog's table because the ids overlap: 1040 is the new password
    // here and the first name there, and 1041 is shared in the same way.
    static const std::vector<std::pair<int, const char*>> tips = {
        {1, "Press Ok to change your password"},           {2, "Press Cancel to cancel your password change"},
        {IDC_CURRENT, "Enter your current password here"}, {IDC_NEW, "Enter your new password here"},
        {IDC_RETYPED, "Re-type your new password here"},
    };
    return tips;
}

void ChangePasswordModel::OnOK() {
    // Compared locally with the password handed in, so a wrong entry is refused without a call to
    // the service. The comparison is case-sensitive.
    if (m_strCurrent != m_strStoredPassword) {
        m_pView->ShowMessage("Your current password is not correct.", "Re-try", MessageIcon::Error);
        m_pView->FocusControl(IDC_CURRENT, true);
        return;
    }
    // Checked after the current password, so when both checks would fail the user hears about the
    // current password first.
    if (m_strNew != m_strRetyped) {
        m_pView->ShowMessage("Your new password did not match.", "Re-try", MessageIcon::Error);
        m_pView->FocusControl(IDC_NEW, true);
        return;
    }
    std::string reply;
    // The stored password is sent as the old one; after the first check it equals what the user
    // typed.
    const bool sent = ServiceCall(ChangePasswordPath(m_Session, m_strStoredPassword, m_strNew), &reply, std::string(),
                                  nullptr, m_Proxy.use, m_Proxy.host, m_Proxy.port) == 0;
    // The reply is examined only if the call succeeded, because || stops at a failed send. Both
    // kinds of failure then give the same message.
    if (!sent || !PasswordChangeConfirmed(reply, m_strNew)) {
        m_pView->ShowMessage("The server couldn't change your password.  Try again later.",
                             "Unsuccessful Password Change", MessageIcon::Error);
        // Unlike the two checks above, a failure at the service closes the dialog. The result 0
        // tells the caller that the change was not confirmed.
        m_pView->EndDialog(0);
        return;
    }
    m_pView->ShowMessage("Your password has been changed.", "Successful Password Change", MessageIcon::Information);
    // The model leaves m_strStoredPassword as it was; after a result of 1 the confirmed password
    // is in m_strNew.
    m_pView->EndDialog(1);
}

// ---- Tell Others ----

std::string TellOthersModel::InvitationText(bool guest, int userId) {
    // Guest status wins over the id. A user with id 42 gets the page /Referral.asp?RID=42, while a
    // guest with id 42, or a user with id 0, gets the register page. FormatInt is appended in the
    // referral branch only.
    const std::string page = guest || userId < 1 ? ServicePage("/MyAccount_Register.asp")
                                                 : ServicePage("/Referral.asp?RID=") + FormatInt(userId);
    std::string text = "\r\nClick " + page +
                       " to check out the best FREE travel tool that saves you time and $$ when searching and "
                       "booking a hotel room.\r\n";
    // An empty line between paragraphs; each text line already ends with its own CR LF.
    text += "\r\n";
    text +=
        "Input your registration information, click the Register button and you will receive a welcome message "
        "with links to download Roomfinch Pro and to the web-based Roomfinch hotel search.\r\n";
    text += "\r\n";
    text +=
        "- Roomfinch searches more than 20 travel websites, such as Expedia, Travelocity and Orbitz, and returns "
        "the rates of each hotel side-by-side.\r\n";
    text += "\r\n";
    // A hex escape takes in all the hex digits that follow it. \x92 ends correctly here because
    // the next letter, s, is not one; before a digit or a letter from a to f the literal would
    // have to be split.
    text +=
        "- Roomfinch highlights the cheapest rate but lets you decide where to book. It\x92s your choice, not "
        "theirs.\r\n";
    text += "\r\n";
    text +=
        "- Roomfinch makes it easy to access the travel website with the price you want, directly through the tool. "
        "It saves you time.\r\n";
    text += "\r\n";
    text +=
        "- Roomfinch has no spyware or adware and does not sell your email to other companies, or spam your "
        "account. User privacy is very important to them.\r\n";
    text += "\r\n";
    text += "Thanks!\r\n";
    return text;
}

void TellOthersModel::OnInitDialog() {
    // Without a user record, guest is false and the id is 0, so InvitationText still falls back to
    // the register page and the sender fields keep their values.
    const bool guest = m_pUserInfo && m_pUserInfo->GetBool("DemoUser");
    const int userId = m_pUserInfo ? m_pUserInfo->GetInt("UserID") : 0;
    if (m_pUserInfo && !guest) {
        m_strEmail = m_pUserInfo->Get("Email");
        m_strName = m_pUserInfo->Get("FirstName") + " " + m_pUserInfo->Get("LastName");
    }
    // Replaces whatever m_strMessage held, so a text set before the dialog opens is lost.
    m_strMessage = InvitationText(guest, userId);
    // Send starts disabled whatever the fields hold; the next OnFieldChange applies the real rule.
    m_pView->EnableSend(false);
}

bool TellOthersModel::CanSend() const {
    if (m_strEmail.empty() || !HasAt(m_strEmail) || m_strMessage.empty() || m_strName.empty()) return false;
    // One recipient with '@' is enough. Empty or unfinished entries do not block sending, since
    // OnOK passes over them.
    for (const std::string& to : m_strRecipients)
        if (!to.empty() && HasAt(to)) return true;
    return false;
}

// The window must copy its controls into the members first, or CanSend judges the values from
// before the edit.
void TellOthersModel::OnFieldChange() { m_pView->EnableSend(CanSend()); }

void TellOthersModel::OnOK() {
    // Repeats only the sender and message checks; the name is left to CanSend. If this test fails,
    // nothing is sent, but the dialog still closes.
    if (HasAt(m_strEmail) && !m_strMessage.empty()) {
        AccountSession session;
        // The braces fill AccountSession by position, the user id first and the session id second.
        // Without a user record the session keeps its default values.
        if (m_pUserInfo) session = {m_pUserInfo->GetInt("UserID"), m_pUserInfo->GetInt("SessionID")};
        m_pView->BeginWaitCursor();
        // Each recipient gets a separate mail, so the addresses are not combined in one call. With
        // "a@b", "" and "xyz" entered, only the first is mailed.
        for (const std::string& to : m_strRecipients)
            if (!to.empty() && HasAt(to)) SendTellOthersMail(session, m_strEmail, m_strName, to, m_strMessage);
        m_pView->EndWaitCursor();
    }
    // Reached on every path and independent of the mails' outcome, so a result of 1 says that OK
    // was handled, not that a mail was delivered.
    m_pView->EndDialog(1);
}

}  // namespace rf
