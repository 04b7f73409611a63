// The main window's command table: what each menu command and button does, and which handler
// each worker message of the main window reaches. Each subsystem registers its own entries from
// its own file (a CRoomfinchDlg::Register... function of its block, called by
// RegisterMainDialogHandlers, or a page's or dialog's own registration in the ui folders), so
// adding a command or a message touches no shared switch. The table is process-wide and may be
// filled before the main window exists; handlers get the main dialog they work on.
//
// A command is enabled while it has a handler, its own rule (when it gives one) holds, and the
// greying rules of the menu (IsMenuEntryGreyed) leave it on. A command without a handler stays
// disabled; pressing a disabled one does nothing. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "platform/Messages.h"
#include "shell/RoomfinchDlgShell.h"

class CRoomfinchDlg;

namespace rf {

// What a command does; id is the command that was chosen (for a range, which of its entries).
using CommandHandler = std::function<void(CRoomfinchDlg& dlg, int id)>;
// Whether a command is enabled beyond the greying rules; none: always.
using CommandRule = std::function<bool(const CRoomfinchDlg& dlg)>;
// What a worker message does; the handler owns the message's payload from here.
using MessageHandler = std::function<void(CRoomfinchDlg& dlg, Message& msg)>;

class CommandTable {
public:
    // Registers what the command does (replacing an earlier handler of the id); a null handler
    // removes the entry.
    void SetCommandHandler(int id, std::function<void(CRoomfinchDlg&)> handler, CommandRule enabled = {});
    // One handler for the ids first..last (the favourites and currencies of the menus); an id with
    // a handler of its own takes that one.
    void SetCommandRange(int first, int last, CommandHandler handler, CommandRule enabled = {});
    // Registers the handler of a worker message (replacing an earlier one); null removes it.
    void SetMessageHandler(unsigned messageId, MessageHandler handler);

    bool HasCommandHandler(int id) const { return Find(id) != nullptr; }
    bool HasMessageHandler(unsigned messageId) const { return messages_.count(messageId) != 0; }
    // True when the command has a handler, its rule holds and the greying rules leave it on in
    // this state.
    bool IsEnabled(int id, const CRoomfinchDlg& dlg, const MenuState& state) const;
    // Runs the command's handler once when it is enabled; false when nothing ran.
    bool Run(int id, CRoomfinchDlg& dlg, const MenuState& state) const;
    // Hands the message to its handler; false when none is registered (the message is dropped and
    // its payload freed with it).
    bool Dispatch(CRoomfinchDlg& dlg, Message& msg) const;

private:
    struct Entry {
        CommandHandler handler;
        CommandRule enabled;
    };
    struct Range {
        int first, last;
        Entry entry;
    };
    const Entry* Find(int id) const;

    std::map<int, Entry> commands_;
    std::vector<Range> ranges_;
    std::map<unsigned, MessageHandler> messages_;
};

// The main window's table.
CommandTable& MainCommands();

// Registers the handlers of the main dialog's own subsystems (the shell's commands, the search's
// and the session's worker messages); safe to call more than once. The main frame calls it when it
// is made; headless tests call it themselves.
void RegisterMainDialogHandlers();

}  // namespace rf
