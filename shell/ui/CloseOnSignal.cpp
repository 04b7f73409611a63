/*
 * Turns close signals into an orderly close on the GTK main loop. The watch set by Start calls
 * Request, which sets m_bRequested and runs Step; Step cancels the innermost modal window, and
 * Exit queues the next Step until the stack is empty and the main window can go.
 */
#include "shell/ui/CloseOnSignal.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/dialog.h>

#include <algorithm>

#include "platform/Signals.h"

CCloseOnSignal::CCloseOnSignal(std::function<bool()> closeMainWindow) : m_closeMainWindow(std::move(closeMainWindow)) {
    Register();
}

CCloseOnSignal::~CCloseOnSignal() {
    if (m_nWatch) g_source_remove(m_nWatch);
}

bool CCloseOnSignal::Start() {
    const int fd = rf::CatchCloseSignals();
    if (fd < 0) return false;
    // A repeated Start keeps the one watch; m_nWatch has room for a single id to remove.
    if (m_nWatch) return true;
    m_nWatch = g_unix_fd_add(
        fd, G_IO_IN,
        [](gint pipe, GIOCondition, gpointer self) -> gboolean {
            if (!rf::TakeCloseSignals(pipe).empty()) static_cast<CCloseOnSignal*>(self)->Request();
            return G_SOURCE_CONTINUE;
        },
        this);
    return m_nWatch != 0;
}

void CCloseOnSignal::Request() {
    m_bRequested = true;
    Step();
}

void CCloseOnSignal::Resume() { Step(); }

int CCloseOnSignal::Enter(wxDialog* dialog) {
    if (m_bRequested) return wxID_CANCEL;  // while the program closes no modal window opens
    m_modal.push_back(dialog);
    // wxID_NONE lets the dialog open; another value becomes ShowModal's result at once.
    return wxID_NONE;
}

void CCloseOnSignal::Exit(wxDialog* dialog) {
    m_modal.erase(std::remove(m_modal.begin(), m_modal.end(), dialog), m_modal.end());
    // The next step once the modal loop has unwound.
    if (m_bRequested && wxTheApp) wxTheApp->CallAfter([this] { Step(); });
}

void CCloseOnSignal::Step() {
    if (!m_bRequested || m_bClosed) return;
    // With a message box over a dialog, the first pass cancels the box, the pass queued by its
    // Exit the dialog, and the next closes the main window.
    if (!m_modal.empty()) {
        wxDialog* dialog = m_modal.back();
        GtkWidget* widget = static_cast<GtkWidget*>(dialog->GetHandle());
        if (widget && GTK_IS_DIALOG(widget)) {
            gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_CANCEL);  // a message box of the toolkit
        } else if (!dialog->Close() && dialog->IsModal()) {
            dialog->EndModal(wxID_CANCEL);  // one that refuses its close box
        }
        return;  // Exit takes the next step
    }
    if (m_closeMainWindow && m_closeMainWindow()) m_bClosed = true;
}
