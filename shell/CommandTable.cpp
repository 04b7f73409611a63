/*
 * Keeps the handlers for commands and worker messages and runs them on the main dialog. The
 * subsystems fill one shared table through their registration functions. Running a command repeats
 * the enabled check first, and a command's own entry is found before any range that covers its id.
 */
#include "shell/CommandTable.h"

#include "shell/RoomfinchDlg.h"

namespace rf {

void CommandTable::SetCommandHandler(int id, std::function<void(CRoomfinchDlg&)> handler, CommandRule enabled) {
    if (!handler) {
        commands_.erase(id);
        return;
    }
    // The wrapper drops the id, so single commands and ranges can share one Entry type.
    commands_[id] = Entry{[h = std::move(handler)](CRoomfinchDlg& dlg, int) { h(dlg); }, std::move(enabled)};
}

void CommandTable::SetCommandRange(int first, int last, CommandHandler handler, CommandRule enabled) {
    // Only a range with exactly the same bounds is replaced. Ranges that merely overlap both stay,
    // and the one earlier in the list answers for the shared ids.
    std::erase_if(ranges_, [&](const Range& r) { return r.first == first && r.last == last; });
    if (handler && first <= last) ranges_.push_back(Range{first, last, Entry{std::move(handler), std::move(enabled)}});
}

void CommandTable::SetMessageHandler(unsigned messageId, MessageHandler handler) {
    if (handler)
        messages_[messageId] = std::move(handler);
    else
        messages_.erase(messageId);
}

const CommandTable::Entry* CommandTable::Find(int id) const {
    auto it = commands_.find(id);
    if (it != commands_.end()) return &it->second;
    for (const Range& r : ranges_)
        if (id >= r.first && id <= r.last) return &r.entry;
    return nullptr;
}

bool CommandTable::IsEnabled(int id, const CRoomfinchDlg& dlg, const MenuState& state) const {
    const Entry* e = Find(id);
    if (!e) return false;
    if (e->enabled && !e->enabled(dlg)) return false;
    return !IsMenuEntryGreyed(id, state);
}

bool CommandTable::Run(int id, CRoomfinchDlg& dlg, const MenuState& state) const {
    // Past this check Find(id) cannot be null, which the dereference below relies on.
    if (!IsEnabled(id, dlg, state)) return false;
    // A copy: the handler may replace its own entry.
    const CommandHandler handler = Find(id)->handler;
    handler(dlg, id);
    return true;
}

bool CommandTable::Dispatch(CRoomfinchDlg& dlg, Message& msg) const {
    auto it = messages_.find(msg.id);
    if (it == messages_.end()) return false;
    // Copied as in Run, so a handler that registers its message anew does not destroy the function
    // being executed.
    const MessageHandler handler = it->second;
    handler(dlg, msg);
    return true;
}

// Created on first use, so entries can be registered at any point of the start-up.
CommandTable& MainCommands() {
    static CommandTable table;
    return table;
}

// The setters replace by id, so if two subsystems claim the same command, the later call here
// wins.
void RegisterMainDialogHandlers() {
    CommandTable& t = MainCommands();
    CRoomfinchDlg::RegisterTravelwebHandlers(t);
    CRoomfinchDlg::RegisterShellHandlers(t);
    CRoomfinchDlg::RegisterSessionHandlers(t);
    CRoomfinchDlg::RegisterSearchHandlers(t);
    CRoomfinchDlg::RegisterOrbitzHandlers(t);
    CRoomfinchDlg::RegisterFilterHandlers(t);
    CRoomfinchDlg::RegisterExportHandlers(t);
    CRoomfinchDlg::RegisterRoleExportHandlers(t);
    CRoomfinchDlg::RegisterCommandHandlers(t);
    CRoomfinchDlg::RegisterRelaunchHandlers(t);
    CRoomfinchDlg::RegisterAutomationHandlers(t);
}

}  // namespace rf
