// The account and small dialogs on the main window: the runners that open each dialog over its
// model (rf::RunDialog), and the commands of the menus and buttons that open them.
#pragma once

// Registers the dialogs' runners; callable before the start-up (and more than once).
void RegisterShellDialogs();

// The commands that open them, in the main window's command table: Tell Others (File and Help
// menus, the Tell Others button), Change Password, Change User Information, Network Connections,
// Roomfinch Tips and About; and the tips at the end of the start-up (WM_SHOW_TIPS). Callable before
// the start-up.
void RegisterShellDialogCommands();
