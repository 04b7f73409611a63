// The export layouts of the search results (rf::ExportFormat 0-6) as comma-separated text and as
// an HTML page, and the HTML copy of the side-by-side grid. Each writer reads an ExportInput,
// writes its units (a hotel, a site, a night, a section) to the sink as each is complete and moves
// the progress (may be null) per unit.
//
// Nothing is written for an empty location name or an empty grid (the grid page: for an empty
// location name only). Writers return false when a write failed.
//
//   rf::ExportOutcome r = rf::ExportToFile(in, path, [&](rf::ExportSink& s) {
//       return rf::WriteResultsCsv(in, format, s, progress); });
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "results/ExportInput.h"
#include "results/ExportWriter.h"
#include "results/SelectOutputFile.h"

namespace rf {

// Something to write: a location name and at least one grid row.
bool HasExportContent(const ExportInput& in);

bool WriteResultsCsv(const ExportInput& in, int format, ExportSink& sink, ExportProgress* progress);
// One section of the condensed layout: sites [firstSite, firstSite + sitesPerSection) below
// siteCount, nights [firstNight, firstNight + nightsPerSection) below nights. Every hotel row has
// one cell per header column.
bool WriteCondensedCsvSection(const ExportInput& in, std::string& text, int firstSite, int siteCount,
                              int sitesPerSection, int firstNight, int nights, int nightsPerSection,
                              const std::vector<std::string>& siteNames, ExportSink& sink);

// In an automated run the page is continued: when the file ends with the layout's closing text the
// new block replaces it; a file that ends otherwise keeps all it holds and gets a new page after it.
bool WriteResultsHtml(const ExportInput& in, int format, ExportSink& sink, ExportProgress* progress);
bool WriteCondensedHtmlSection(const ExportInput& in, std::string& text, int firstSite, int siteCount,
                               int sitesPerSection, int firstNight, int nights, int nightsPerSection,
                               const std::vector<std::string>& siteNames, ExportSink& sink);
// The grid as shown (cell texts of columns 0, 4, 6, 7, 8 and the sites), built whole and written
// in one piece.
bool WriteResultsGridHtml(const ExportInput& in, ExportSink& sink);
std::string ResultsGridHtml(const ExportInput& in);

// The closing texts the HTML layouts end with.
const char* HtmlClosingText(int format);

struct ExportOutcome {
    enum Kind { Written, Nothing, CannotOpen, WriteFailed } kind = Nothing;
    int error = 0;  // errno of CannotOpen and WriteFailed
};
// Writes a file under the lock of in.folder: appended to in an automated run (else replaced).
// Nothing is opened when there is nothing to write (requireRows: the grid must have rows).
ExportOutcome ExportToFile(const ExportInput& in, const std::string& path, const std::function<bool(ExportSink&)>& write,
                           bool requireRows = true);

// "%sRoomfinchResults%d.html" in the folder with the first n from 1 that names no file.
std::string NextViewPrintPage(const std::string& folder);

}  // namespace rf
