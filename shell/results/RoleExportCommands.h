// The delimited-text export command's choice: the writer, file filter and extension of the
// user's first role among TravelwebAutomation, CendantUser, VegasComUser and AllowTextOutput.
#pragma once

#include <string>

class CNameValue;

namespace rf {

struct DelimitedTextExport {
    enum Writer { None, Travelweb, Cendant, VegasCom, NightlyRate } writer = None;
    const char* wildcard = "";
    const char* extension = "";  // of the default name as well
};
DelimitedTextExport DelimitedTextExportFor(const CNameValue& user);

}  // namespace rf
