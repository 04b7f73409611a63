/*
 * Ties each filter model, and the model of the output file choice, to the dialog class that shows
 * it, so that code holding only a model can have its window run.
 */
#include "shell/results/ui/FilterWindows.h"

#include "results/FilterDialogs.h"
#include "results/SelectOutputFile.h"
#include "results/ui/FilterDialogs.h"
#include "results/ui/SelectOutputFileDlg.h"
#include "shell/DialogRunner.h"
#include "shell/ui/ModelDialog.h"

namespace {

template <class Dialog, class Model>
void Register() {
    // ShowModal's code is the runner's result. The dialog is destroyed as the runner returns, so
    // whatever the caller needs must be in the model by then.
    rf::SetDialogRunner<Model>([](Model& model) {
        Dialog dlg(CModelDialog::DefaultParent(), model);
        return dlg.ShowModal();
    });
}

}  // namespace

namespace rf {

void RegisterFilterWindows() {
    Register<CAmenitiesFilterDlg, AmenitiesFilterModel>();
    Register<CRatingFilterDlg, RatingFilterModel>();
    Register<CDistanceFilterDlg, DistanceFilterModel>();
    Register<CNameFilterDlg, NameFilterModel>();
    Register<CPriceFilterDlg, PriceFilterModel>();
    Register<CHotelFilterDlg, HotelFilterModel>();
    Register<CWebsiteFilterDlg, WebsiteFilterModel>();
    Register<CSelectOutputFileDlg, SelectOutputFileModel>();
}

}  // namespace rf
