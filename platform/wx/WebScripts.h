// Scripts run on a web view, and the view's end.
//
// wxWebView's asynchronous script call hands the view itself to WebKit's completion callback, so a
// view destroyed while a script is still under way is used after it is gone when the result (or
// its cancellation) arrives. Views that run scripts go through these two calls: RunWebScript
// counts the scripts under way, and ReleaseWebView, called in place of letting the parent destroy
// the view, parks a view with scripts under way in a hidden window until their results are in.
#pragma once

#include <wx/string.h>

class wxWebView;

namespace rf {

// Runs the script; its result arrives as the view's wxEVT_WEBVIEW_SCRIPT_RESULT as usual, carrying
// clientData.
void RunWebScript(wxWebView* view, const wxString& script, void* clientData = nullptr);

// Ends the view: at once when no script is under way, else once the last result is in (or after
// a few seconds). Call it from the owner's destructor, before the base destructor destroys
// children; the owner must not use the view afterwards.
void ReleaseWebView(wxWebView* view);

// Scripts under way on the view (for tests).
int PendingWebScripts(wxWebView* view);

}  // namespace rf
